#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/log/Log.h"
#include "platform/log/LogFileLimit.h"
#include "platform/log/LogRateLimit.h"
#include "platform/log/LogStderrLimit.h"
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

TEST(LoggerTest, WritesLinesToTheProgramsLog) {
  const std::string folder = corvane::test::TestRoot() + "/logs";
  std::filesystem::create_directories(folder);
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
  EXPECT_EQ(sampleLogs, 1);
  EXPECT_TRUE(std::filesystem::exists(folder + "/Other.keep.log"));
  EXPECT_NE(text.find("LoggerTest_WritesLinesToTheProgramsLog_Test::TestBody first line"), std::string::npos)
      << text;
  EXPECT_NE(text.find("from a library"), std::string::npos);
}

// The logs of earlier runs a start finds, with their ages and sizes, and which of them it keeps:
// those of the last kKeptDays, newest first, as long as they leave the new file its room within
// the program's total (here 3 files of a megabyte), however many runs that is.
TEST(LoggerTest, AStartKeepsTheEarlierRunsLogsByAgeAndSizeNotByTheirNumber) {
  using std::chrono::hours;
  const uintmax_t kilobyte = 1024;
  struct Earlier {
    const char* name;
    hours age;
    uintmax_t size;
    bool kept;
  };
  const struct {
    const char* name;
    std::vector<Earlier> logs;
  } cases[] = {
      {"ten short runs of the last hour",
       {{"r0", hours(0), 40 * kilobyte, true}, {"r1", hours(0), 40 * kilobyte, true},
        {"r2", hours(0), 40 * kilobyte, true}, {"r3", hours(0), 40 * kilobyte, true},
        {"r4", hours(0), 40 * kilobyte, true}, {"r5", hours(1), 40 * kilobyte, true},
        {"r6", hours(1), 40 * kilobyte, true}, {"r7", hours(1), 40 * kilobyte, true},
        {"r8", hours(1), 40 * kilobyte, true}, {"r9", hours(1), 40 * kilobyte, true}}},
      {"older than the kept days",
       {{"month", hours(24 * 31), kilobyte, false}, {"week", hours(24 * 7), kilobyte, true}}},
      {"beyond the total, oldest first",
       {{"a", hours(1), 700 * kilobyte, true}, {"b", hours(2), 700 * kilobyte, true},
        {"c", hours(3), 700 * kilobyte, false}, {"d", hours(4), 10 * kilobyte, false}}},
  };
  for (const auto& c : cases) {
    const std::string folder = corvane::test::TestRoot() + "/runs";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const Earlier& log : c.logs) {
      const std::string path = folder + "/Runs." + log.name + ".log";
      std::ofstream(path).close();
      std::filesystem::resize_file(path, log.size);
      // Apart by a second each, newest first in the list.
      std::filesystem::last_write_time(path, now - log.age - std::chrono::seconds(&log - c.logs.data()));
    }
    unsigned size = 1;
    unsigned count = 3;
    ASSERT_TRUE(InitLogger("Runs", folder, size, count)) << c.name;
    LOG(INFO) << "a line";
    ReleaseLogger();
    for (const Earlier& log : c.logs) {
      EXPECT_EQ(std::filesystem::exists(folder + "/Runs." + log.name + ".log"), log.kept) << c.name << ": " << log.name;
    }
  }
}

namespace {

// glog's file logger as LogFileLimit sees it: a size that starts again when a new file begins, and
// none while no file could be made.
class FakeFiles : public google::base::Logger {
 public:
  void Write(bool, time_t, const char*, size_t length) override {
    size_ += failing_ ? 0 : static_cast<google::uint32>(length);
  }
  void Flush() override {}
  google::uint32 LogSize() override { return size_; }
  void StartNewFile() {
    size_ = 0;
    failing_ = false;
  }
  void FailNewFile() {
    size_ = 0;
    failing_ = true;
  }

 private:
  google::uint32 size_ = 0;
  bool failing_ = false;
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
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  FakeFiles files;
  platform::LogFileLimit limit(&files, folder, "Prog", 3, 1);  // 3 files of a megabyte together
  const std::string line = "a line\n";
  for (int file = 0; file < 8; ++file) {
    // Every third new file could not be made at first: glog's size then drops to nothing for a
    // while, which is no new file in the folder.
    if (file % 3 == 2) {
      files.FailNewFile();
      for (int i = 0; i < 5; ++i) {
        limit.Write(false, file, line.data(), line.size());
      }
    }
    // The one glog began, a megabyte as the earlier ones once they were full.
    std::ofstream(folder + "/Prog.2026120" + std::to_string(file) + ".log").close();
    std::filesystem::resize_file(folder + "/Prog.2026120" + std::to_string(file) + ".log", 1 << 20);
    std::filesystem::last_write_time(folder + "/Prog.2026120" + std::to_string(file) + ".log",
                                     std::filesystem::file_time_type::clock::now() +
                                         std::chrono::seconds(file));
    files.StartNewFile();
    limit.Write(false, file, line.data(), line.size());
    limit.Write(false, file, line.data(), line.size());
    EXPECT_LE(CountLogs(folder, "Prog."), 3) << "file " << file;
  }
  EXPECT_EQ(CountLogs(folder, "Prog."), 3);
  EXPECT_TRUE(std::filesystem::exists(folder + "/Prog.20261207.log")) << "the newest stays";
}

namespace {

// The process's standard error, into a file for as long as it lives.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path) : path_(path) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
  }
  ~StderrToFile() { Restore(); }
  std::string Restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
    }
    std::ifstream in(path_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  const std::string path_;
  int saved_ = -1;
};

}  // namespace

// Lines as fast as a program can log them, for two seconds, in files of a megabyte, with errors
// among them: glog begins a file at most once a second (a file full within its second holds back
// the lines until the next one, which says how many), each new file is counted once, and stderr
// gets a few error lines a second.
TEST(LoggerTest, AFloodKeepsTheFilesAndStderrBounded) {
  const std::string folder = corvane::test::TestRoot() + "/flood";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (int i = 0; i < 3; ++i) {
    const std::string old = folder + "/Flood.old" + std::to_string(i) + ".log";
    std::ofstream(old) << "old";
    std::filesystem::last_write_time(old, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1 + i));
  }
  StderrToFile errors(corvane::test::TestRoot() + "/stderr.txt");
  unsigned size = 1;
  unsigned count = 3;
  ASSERT_TRUE(InitLogger("Flood", folder, size, count));
  const std::string text(1000, 'f');
  const std::time_t start = std::time(nullptr);
  long lines = 0;
  while (std::time(nullptr) < start + 3) {
    if (++lines % 10 == 0) {
      LOG(ERROR) << "error " << lines;
    } else {
      LOG(INFO) << text;
    }
  }
  const long seconds = static_cast<long>(std::time(nullptr) - start) + 1;
  ReleaseLogger();
  const std::string stderrText = errors.Restore();

  EXPECT_GT(lines, 3000) << "no flood";
  std::string logged;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_symlink() || entry.path().filename().string().rfind("Flood.", 0) != 0) {
      continue;
    }
    EXPECT_LE(entry.file_size(), (1u << 20) + 4 * text.size()) << entry.path();
    std::ifstream in(entry.path());
    std::stringstream all;
    all << in.rdbuf();
    logged += all.str();
  }
  EXPECT_EQ(CountLogs(folder, "Flood."), 3);
  EXPECT_NE(logged.find(" log lines left out"), std::string::npos) << "no file filled within its second";
  EXPECT_EQ(stderrText.find("Could not create log file"), std::string::npos) << stderrText.substr(0, 2000);
  long errorLines = 0;
  for (std::size_t at = stderrText.find("] error "); at != std::string::npos;
       at = stderrText.find("] error ", at + 1)) {
    ++errorLines;
  }
  EXPECT_GE(errorLines, 1);
  EXPECT_LE(errorLines, seconds * platform::LogStderrLimit::kLinesPerSecond) << lines << " lines";
  EXPECT_NE(stderrText.find("error lines left out before"), std::string::npos);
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
