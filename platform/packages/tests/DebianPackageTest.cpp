#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/packages/DebianPackage.h"
#include "platform/systemtool/tests/StandInTool.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

using platform::DebianPackage;

namespace {

// A package file as dpkg-deb builds it, with `version` in its control.
std::string BuildPackage(const std::string& folder, const std::string& version) {
  const std::string tree = folder + "/树";
  std::filesystem::create_directories(tree + "/DEBIAN");
  std::ofstream(tree + "/DEBIAN/control") << "Package: corvane-test\nVersion: " << version
                                          << "\nArchitecture: all\nMaintainer: Tavix <t@tavix.invalid>\n"
                                             "Description: test\n";
  const std::string file = folder + "/课件_" + version + ".deb";
  const std::string command = "dpkg-deb --build --root-owner-group '" + tree + "' '" + file + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? file : std::string();
}

// The process has ended (it may wait as a zombie for a parent to reap it).
bool Gone(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t close = text.rfind(')');
  return !stat.good() || close == std::string::npos || text.compare(close + 2, 1, "Z") == 0;
}

TEST(DebianPackageTest, APackageFileTellsItsVersionAndOtherFilesDoNot) {
  if (::access("/usr/bin/dpkg-deb", X_OK) != 0) {
    GTEST_SKIP() << "dpkg-deb is not installed";
  }
  const std::string folder = corvane::test::CaseFolder();
  const std::string package = BuildPackage(folder, "3.1.0.1");
  ASSERT_FALSE(package.empty());
  EXPECT_TRUE(DebianPackage::IsPackageFile(package));
  EXPECT_EQ(DebianPackage::Version(package), "3.1.0.1");
  const std::string renamed = folder + "/package.exe";
  std::filesystem::copy_file(package, renamed);
  EXPECT_FALSE(DebianPackage::IsPackageFile(renamed)) << "not named as a package";
  const std::string script = folder + "/installer.deb";
  std::ofstream(script) << "#!/bin/sh\n";
  EXPECT_FALSE(DebianPackage::IsPackageFile(script)) << "named as one, but no package";
  EXPECT_EQ(DebianPackage::Version(script), "");
  EXPECT_EQ(DebianPackage::Version(folder + "/missing.deb"), "");
  std::string name;
  std::string version;
  EXPECT_TRUE(DebianPackage::Fields(package, name, version));
  EXPECT_EQ(name + " " + version, "corvane-test 3.1.0.1");
  EXPECT_FALSE(DebianPackage::Fields(script, name, version));
}

// Archives dpkg-deb made, then taken apart and put together again as a forger would: only the
// three members in dpkg's order count as a package, and only one for this machine or for all.
TEST(DebianPackageTest, OnlyAnArchiveOfDpkgsFormForThisMachineIsAPackage) {
  if (::access("/usr/bin/dpkg-deb", X_OK) != 0 || ::access("/usr/bin/ar", X_OK) != 0) {
    GTEST_SKIP() << "dpkg-deb or ar is not installed";
  }
  const std::string folder = corvane::test::CaseFolder();
  const std::string package = BuildPackage(folder, "3.1.0.1");
  ASSERT_FALSE(package.empty());
  const std::string parts = folder + "/parts";
  std::filesystem::create_directories(parts);
  ASSERT_EQ(std::system(("cd '" + parts + "' && ar x '" + package + "'").c_str()), 0);
  std::string machine;
  ASSERT_EQ(std::system(("dpkg --print-architecture > '" + folder + "/machine'").c_str()), 0);
  std::ifstream(folder + "/machine") >> machine;
  const std::string foreign = machine == "i386" ? "amd64" : "i386";
  corvane::test::StandInTools tools;
  tools.Put("dpkg", "exec /usr/bin/dpkg \"$@\"");
  struct Case {
    const char* name;
    std::string members;  // in the archive's order
    std::string architecture;  // of the control, when it is rebuilt
    bool isPackage, fieldsRead;
  };
  const Case cases[] = {
      {"dpkg's own", "debian-binary control.tar.xz data.tar.xz", "", true, true},
      {"a second control after the first", "debian-binary control.tar.xz control.tar.xz data.tar.xz", "", false,
       false},
      {"a member more", "debian-binary control.tar.xz data.tar.xz debian-binary", "", false, false},
      {"the data before the control", "debian-binary data.tar.xz control.tar.xz", "", false, false},
      {"this machine's architecture", "", machine, true, true},
      {"another architecture", "", foreign, true, false},
  };
  for (const Case& c : cases) {
    std::string file = folder + "/拼装.deb";
    std::filesystem::remove(file);
    if (c.architecture.empty()) {
      ASSERT_EQ(std::system(("cd '" + parts + "' && ar qc '" + file + "' " + c.members).c_str()), 0) << c.name;
    } else {
      const std::string tree = folder + "/树";
      std::ofstream(tree + "/DEBIAN/control") << "Package: corvane-test\nVersion: 3.1.0.1\nArchitecture: "
                                              << c.architecture << "\nMaintainer: Tavix <t@tavix.invalid>\n"
                                                 "Description: test\n";
      ASSERT_EQ(std::system(("dpkg-deb --build --root-owner-group '" + tree + "' '" + file + "' >/dev/null 2>&1")
                                .c_str()),
                0)
          << c.name;
    }
    EXPECT_EQ(DebianPackage::IsPackageFile(file), c.isPackage) << c.name;
    std::string name;
    std::string version;
    EXPECT_EQ(DebianPackage::Fields(file, name, version), c.fieldsRead) << c.name;
  }
}

TEST(DebianPackageTest, OnlyPackageNamesOfDebiansFormCount) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {{"corvane", true}, {"lib2.0-x+y", true}, {"c", false}, {"Corvane", false},
               {"-corvane", false}, {"cor vane", false}, {"课件", false}, {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(DebianPackage::IsPackageName(c.name), c.valid) << c.name;
  }
}

// The installed version and the order of versions are dpkg's, asked as system tools.
TEST(DebianPackageTest, TheInstalledVersionAndTheOrderOfVersionsAreDpkgs) {
  corvane::test::StandInTools tools;
  tools.Put("dpkg-query", "cat \"$TOOLS/status\" 2>/dev/null || exit 1");
  tools.Put("dpkg", "exec /usr/bin/dpkg \"$@\"");
  EXPECT_EQ(DebianPackage::InstalledVersion("corvane"), "") << "not installed";
  tools.Write("status", "installed 1.2.0");
  EXPECT_EQ(DebianPackage::InstalledVersion("corvane"), "1.2.0");
  tools.Write("status", "config-files 1.2.0");
  EXPECT_EQ(DebianPackage::InstalledVersion("corvane"), "") << "removed, its configuration kept";
  EXPECT_EQ(DebianPackage::InstalledVersion("--admindir=/tmp"), "") << "no package name";
  EXPECT_EQ(tools.Calls("dpkg-query").back(), "--showformat=${db:Status-Status} ${Version} --show -- corvane");
  if (::access("/usr/bin/dpkg", X_OK) != 0) {
    GTEST_SKIP() << "dpkg is not installed";
  }
  const struct {
    const char* a;
    const char* b;
    bool later;
  } cases[] = {{"1.10", "1.9", true}, {"1.9", "1.10", false}, {"1.0", "1.0", false}, {"1.0", "1.0~rc1", true},
               {"2:0.1", "1.9", true}, {"1.0", "--force", false}, {"", "1.0", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(DebianPackage::IsLater(c.a, c.b), c.later) << c.a << " " << c.b;
  }
}

// The package manager's run: the file, no questions, the caller's variables, every line of its
// output in the log, its result; one that outlives the limit is ended, with what it started.
TEST(DebianPackageTest, TheInstallationRunsAptGetWithoutQuestionsLogsItsOutputAndChecksItsResult) {
  if (::access("/usr/bin/dpkg-deb", X_OK) != 0) {
    GTEST_SKIP() << "dpkg-deb is not installed";
  }
  const std::string package = BuildPackage(corvane::test::CaseFolder(), "2.0");
  ASSERT_FALSE(package.empty());
  corvane::test::StandInTools tools;
  tools.Put("apt-get", "echo \"frontend $DEBIAN_FRONTEND, self $CORVANE_SELF_UPDATE\"\necho 正在设置 >&2\n"
                       "exit \"$(cat \"$TOOLS/status\" 2>/dev/null || echo 0)\"");
  {
    corvane::test::LogCapture log;
    EXPECT_TRUE(DebianPackage::Install(package, {"CORVANE_SELF_UPDATE=1"}));
    EXPECT_TRUE(log.Contains("apt-get: frontend noninteractive, self 1"));
    EXPECT_TRUE(log.Contains("apt-get: 正在设置"));
  }
  EXPECT_EQ(tools.Calls("apt-get"),
            std::vector<std::string>{"install --yes --no-install-recommends --no-remove --no-allow-downgrades -o "
                                     "Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold -o "
                                     "DPkg::Lock::Timeout=300 " + package});
  tools.Write("status", "100\n");
  EXPECT_FALSE(DebianPackage::Install(package, {}));
  // An end that cannot be waited for (the process ignores SIGCHLD, so the kernel reaps apt-get
  // itself) is no success, however apt-get ended.
  tools.Write("status", "0\n");
  {
    corvane::test::LogCapture log;
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, &before);
    EXPECT_FALSE(DebianPackage::Install(package, {}));
    ::sigaction(SIGCHLD, &before, nullptr);
    EXPECT_TRUE(log.Contains("its end could not be waited for"));
  }
  EXPECT_FALSE(DebianPackage::Install(corvane::test::CaseFolder() + "/none.deb", {}));
  EXPECT_FALSE(DebianPackage::Install("relative.deb", {}));

  // One that does not end: ended at the limit with the program its script started, which kept
  // the output open.
  tools.Put("apt-get", "sleep 300 &\necho $! > \"$TOOLS/child\"\nwait");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(DebianPackage::Install(package, {}, std::chrono::milliseconds(500)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  const std::string child = tools.Read("child");
  ASSERT_FALSE(child.empty());
  EXPECT_TRUE(corvane::test::PollUntil([&] { return Gone(child); }, std::chrono::seconds(5)));
}

}  // namespace
