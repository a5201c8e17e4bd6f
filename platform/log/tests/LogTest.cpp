#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log/Log.h"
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
