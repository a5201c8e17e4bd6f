#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/log/Log.h"
#include "platform/log/LogFileLimit.h"
#include "platform/log/LogRateLimit.h"
#include "platform/log/Logger.h"
#include "tests/support/TestRoot.h"

namespace {

struct NameCase {
  const char* pretty;
  const char* expected;
};

class Sample {
 public:
  std::string Name() const { return platform::QualifiedFunctionName(__PRETTY_FUNCTION__); }
};

}  // namespace

TEST(QualifiedFunctionNameTest, StripsReturnTypeAndParameters) {
  const NameCase cases[] = {
      {"int CommonUtils::RunHiddenAndWait(const string&, const string&)", "CommonUtils::RunHiddenAndWait"},
      {"virtual void ClientController::ClientConnect() const", "ClientController::ClientConnect"},
      {"std::map<int, std::basic_string<char> > Foo::Bar(int)", "Foo::Bar"},
      {"static Singleton<T>* Singleton<T>::Instance() [with T = A]", "Singleton<T>::Instance"},
      {"const char* Foo::Name()", "Foo::Name"},
      {"main()::<lambda()>", "main"},
      {"void Callable::operator()()", "Callable::operator()"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::QualifiedFunctionName(c.pretty), c.expected) << c.pretty;
  }
  EXPECT_EQ(Sample().Name(), "{anonymous}::Sample::Name");
}

TEST(LoggerTest, WritesLinesToTheProgramsLogAndKeepsTheNewestFiles) {
  const std::string folder = corvane::test::TestRoot() + "/logs";
  std::filesystem::create_directories(folder);
  for (int i = 0; i < 5; ++i) {
    std::ofstream(folder + "/Sample.old" + std::to_string(i) + ".log") << "old";
  }
  std::ofstream(folder + "/Other.keep.log") << "other";

  unsigned size = 512;
  unsigned count = 3;
  ASSERT_TRUE(InitLogger("Sample", folder, size, count));
  CLOG(INFO) << "first line";
  MlogHappened(2, "from a library");
  ReleaseLogger();

  int sampleLogs = 0;
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Sample.", 0) == 0 && !entry.is_symlink()) {
      ++sampleLogs;
      std::ifstream in(entry.path());
      std::stringstream all;
      all << in.rdbuf();
      text += all.str();
    }
  }
  EXPECT_EQ(sampleLogs, 3);
  EXPECT_TRUE(std::filesystem::exists(folder + "/Other.keep.log"));
  EXPECT_NE(text.find("LoggerTest_WritesLinesToTheProgramsLogAndKeepsTheNewestFiles_Test::TestBody first line"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("from a library"), std::string::npos);
}

namespace {

// glog's file logger as LogFileLimit sees it: a size that starts again when a new file begins.
class FakeFiles : public google::base::Logger {
 public:
  void Write(bool, time_t, const char*, size_t length) override { size_ += static_cast<google::uint32>(length); }
  void Flush() override {}
  google::uint32 LogSize() override { return size_; }
  void StartNewFile() { size_ = 0; }

 private:
  google::uint32 size_ = 0;
};

int CountLogs(const std::string& folder, const std::string& prefix) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    count += entry.path().filename().string().rfind(prefix, 0) == 0 && !entry.is_symlink();
  }
  return count;
}

}  // namespace

TEST(LogFileLimitTest, OldFilesGoEachTimeANewFileBegins) {
  const std::string folder = corvane::test::TestRoot() + "/limit";
  std::filesystem::create_directories(folder);
  FakeFiles files;
  platform::LogFileLimit limit(&files, folder, "Prog", 3);
  const std::string line = "a line\n";
  for (int file = 0; file < 8; ++file) {
    std::ofstream(folder + "/Prog.2026120" + std::to_string(file) + ".log") << "x";
    std::filesystem::last_write_time(folder + "/Prog.2026120" + std::to_string(file) + ".log",
                                     std::filesystem::file_time_type::clock::now() +
                                         std::chrono::seconds(file));
    files.StartNewFile();
    limit.Write(false, 0, line.data(), line.size());
    limit.Write(false, 0, line.data(), line.size());
    EXPECT_LE(CountLogs(folder, "Prog."), 3) << "file " << file;
  }
  EXPECT_EQ(CountLogs(folder, "Prog."), 3);
  EXPECT_TRUE(std::filesystem::exists(folder + "/Prog.20261207.log")) << "the newest stays";
}

TEST(LoggerTest, KeepsItsFileCountWhileRunning) {
  const std::string folder = corvane::test::TestRoot() + "/running";
  unsigned size = 1;  // a megabyte a file
  unsigned count = 2;
  ASSERT_TRUE(InitLogger("Busy", folder, size, count));
  const std::string text(1000, 'r');
  for (int file = 0; file < 4; ++file) {
    if (file > 0) {
      // glog names its files by the second: this file needs a second later than the last one's.
      const std::time_t second = std::time(nullptr);
      for (int i = 0; i < 300 && std::time(nullptr) == second; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    for (int i = 0; i < 1100; ++i) {
      LOG(INFO) << text;
    }
  }
  EXPECT_LE(CountLogs(folder, "Busy."), 2);
  ReleaseLogger();
}

// What each program asks for, and what its log may then take: never more than kMaxLogMegabytes.
TEST(LoggerTest, ALogTakesAtMostItsShareOfTheTotalWhateverItAsks) {
  const struct {
    const char* name;
    unsigned size, count;                    // asked
    unsigned fileMegabytes, files;           // in effect
  } cases[] = {
      {"main program", 512, 10, 10, 10},
      {"elevated service, in bytes", 0x1400000, 10, 10, 10},
      {"update service", 10, 5, 10, 5},
      {"small files", 1, 2, 1, 2},
      {"no count", 512, 0, 1, 100},
      {"more files than megabytes", 512, 1000, 1, 100},
  };
  for (const auto& c : cases) {
    unsigned size = c.size;
    unsigned count = c.count;
    ASSERT_TRUE(InitLogger("Share", corvane::test::TestRoot() + "/share", size, count)) << c.name;
    EXPECT_EQ(size, c.fileMegabytes) << c.name;
    EXPECT_EQ(count, c.files) << c.name;
    EXPECT_LE(size * count, kMaxLogMegabytes) << c.name;
    ReleaseLogger();
  }

  // A file of a log that asked for more than its share ends at its share.
  const std::string folder = corvane::test::TestRoot() + "/shared";
  unsigned size = 512;
  unsigned count = 100;
  ASSERT_TRUE(InitLogger("Capped", folder, size, count));
  const std::string text(1000, 'c');
  for (int i = 0; i < 1100; ++i) {
    LOG(INFO) << text;
  }
  ReleaseLogger();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_symlink()) {
      EXPECT_LE(entry.file_size(), (1u << 20) + 2 * text.size()) << entry.path();
    }
  }
}

TEST(LogRateLimitTest, LetsThroughABudgetPerWindowAndCountsTheRest) {
  using std::chrono::milliseconds;
  platform::LogRateLimit limit(2, milliseconds(1000));
  const auto start = platform::LogRateLimit::Clock::now();
  const struct {
    int atMs;
    bool admitted;
    uint64_t skipped;  // reported with an admitted line
  } steps[] = {
      {0, true, 0},   {10, true, 0},   {20, false, 0}, {500, false, 0}, {999, false, 0},
      {1000, true, 3}, {1001, true, 0}, {1002, false, 0}, {5000, true, 1},
  };
  for (const auto& step : steps) {
    uint64_t skipped = 99;
    EXPECT_EQ(limit.Admit(skipped, start + milliseconds(step.atMs)), step.admitted) << step.atMs;
    if (step.admitted) {
      EXPECT_EQ(skipped, step.skipped) << step.atMs;
    }
  }
}
