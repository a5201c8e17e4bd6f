#include "update/service/PackageRunner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ProcessEnded.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path WriteScript(const fs::path& folder, const std::string& name, const std::string& text, mode_t mode) {
  fs::create_directories(folder);
  const fs::path path = folder / name;
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
  return path;
}

TEST(PackageRunnerTest, ScriptsRunWithTheShellInTheirFolderAndReportTheirOutcome) {
  const fs::path folder = fs::path(corvane::test::CaseFolder()) / "脚本";
  struct Case {
    const char* name;
    const char* text;
    bool expected;
  } cases[] = {
      {"succeeds", "pwd > where\nexit 0\n", true},
      {"fails", "pwd > where\nexit 3\n", false},
  };
  for (const auto& c : cases) {
    fs::remove(folder / "where");
    const fs::path script = WriteScript(folder, "Before.bat", c.text, 0644);
    EXPECT_EQ(PackageRunner::RunBatFile(script.string()), c.expected) << c.name;
    EXPECT_EQ(Contents(folder / "where"), folder.string() + "\n") << c.name;
  }
  EXPECT_FALSE(PackageRunner::RunBatFile((folder / "missing.bat").string()));
}

TEST(PackageRunnerTest, AScriptPastItsLimitIsKilledWithWhatItStarted) {
  const fs::path folder = fs::path(corvane::test::CaseFolder()) / "慢";
  const fs::path script = WriteScript(folder, "After.bat", "sleep 60 & echo $! > child\nwait\n", 0644);
  EXPECT_FALSE(PackageRunner::RunBatFile(script.string(), 300));
  pid_t child = 0;
  std::ifstream(folder / "child") >> child;
  ASSERT_GT(child, 0);
  EXPECT_TRUE(corvane::test::PollUntil([&] { return corvane::test::ProcessEnded(child); }));
}

TEST(PackageRunnerTest, NothingRunsFromWhereAnotherUserCouldChangeIt) {
  const fs::path base = fs::path(corvane::test::CaseFolder()) / "共享";
  struct Case {
    const char* name;
    mode_t folderMode;
    mode_t fileMode;
  } cases[] = {
      {"folder others can write", 0777, 0755},
      {"script its group can write", 0755, 0775},
  };
  for (const auto& c : cases) {
    const fs::path folder = base / c.name;
    const fs::path script = WriteScript(folder, "Before.bat", "touch ran\n", c.fileMode);
    ::chmod(folder.c_str(), c.folderMode);
    EXPECT_FALSE(PackageRunner::RunBatFile(script.string())) << c.name;
    EXPECT_FALSE(PackageRunner::DoExecSilent(script.string())) << c.name;
    EXPECT_FALSE(fs::exists(folder / "ran")) << c.name;
  }
}

TEST(PackageRunnerTest, TheInstallerStartsSilentlyAndIsNotAwaited) {
  const fs::path folder = fs::path(corvane::test::CaseFolder()) / "安装";
  const fs::path installer =
      WriteScript(folder, "1.1.exe", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv\"\n", 0755);
  EXPECT_TRUE(PackageRunner::DoExecSilent(installer.string()));
  EXPECT_TRUE(corvane::test::PollUntil([&] { return Contents(folder / "argv") == "/S\n"; }));
  EXPECT_FALSE(PackageRunner::DoExecSilent((folder / "missing.exe").string()));
}

}  // namespace
