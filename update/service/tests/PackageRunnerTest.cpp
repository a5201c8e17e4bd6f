#include "update/service/packages/PackageRunner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/systemtool/tests/StandInTool.h"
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

// A Debian package (a "Linux" application's) is no program: the package manager installs it, with
// the variable that keeps the package's scripts from restarting this service under it, and only
// from where no other user can change it.
TEST(PackageRunnerTest, ADebianPackageIsInstalledThroughThePackageManager) {
  if (::access("/usr/bin/dpkg-deb", X_OK) != 0) {
    GTEST_SKIP() << "dpkg-deb is not installed";
  }
  const fs::path folder = fs::path(corvane::test::CaseFolder()) / "安装";
  fs::create_directories(folder / "tree" / "DEBIAN");
  std::ofstream(folder / "tree" / "DEBIAN" / "control")
      << "Package: corvane-test\nVersion: 1.1\nArchitecture: all\nMaintainer: T <t@t.invalid>\nDescription: t\n";
  const fs::path package = folder / "1.1.deb";
  ASSERT_EQ(std::system(("dpkg-deb --build --root-owner-group '" + (folder / "tree").string() + "' '" +
                         package.string() + "' >/dev/null 2>&1").c_str()),
            0);
  corvane::test::StandInTools tools;
  tools.Put("apt-get", "echo \"$CORVANE_SELF_UPDATE $*\" > \"$TOOLS/ran\"");
  EXPECT_TRUE(PackageRunner::DoExecSilent(package.string()));
  EXPECT_TRUE(corvane::test::PollUntil([&] { return !tools.Read("ran").empty(); }));
  const std::string ran = tools.Read("ran");
  EXPECT_EQ(ran.rfind("1 install ", 0), 0u) << ran;
  EXPECT_NE(ran.find(" " + package.string() + "\n"), std::string::npos) << ran;

  ::chmod(folder.c_str(), 0777);
  tools.Write("ran", "");
  EXPECT_FALSE(PackageRunner::DoExecSilent(package.string()));
}

}  // namespace
