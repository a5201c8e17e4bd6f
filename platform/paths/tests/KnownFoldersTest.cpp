#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/paths/KnownFolders.h"
#include "tests/support/TestRoot.h"

using platform::KnownFolders;

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 0777;
}

}  // namespace

TEST(KnownFoldersTest, FoldersFollowTheEnvironment) {
  const std::string root = corvane::test::TestRoot();
  EXPECT_EQ(KnownFolders::Home(), root + "/home");
  EXPECT_EQ(KnownFolders::RoamingAppData(), root + "/home/.config");
  EXPECT_EQ(KnownFolders::Runtime(), root + "/run");
  EXPECT_EQ(KnownFolders::SystemRoot(), root + "/system");

  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(KnownFolders::RoamingAppData(), root + "/home/.config");
  ::setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(KnownFolders::RoamingAppData(), root + "/home/.config");
  ::unsetenv("CORVANE_SYSTEM_ROOT");
  EXPECT_EQ(KnownFolders::SystemRoot(), "/var/lib/tavix");
}

TEST(KnownFoldersTest, DocumentsComeFromUserDirsFile) {
  EXPECT_EQ(KnownFolders::Documents(), KnownFolders::Home() + "/Documents");
  std::ofstream(KnownFolders::RoamingAppData() + "/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  EXPECT_EQ(KnownFolders::Documents(), KnownFolders::Home() + "/Dokumente");
}

TEST(KnownFoldersTest, UserTempIsPrivate) {
  const std::string temp = KnownFolders::UserTemp();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp, corvane::test::TestRoot() + "/tmp/corvane-" + std::to_string(::getuid()));
  EXPECT_EQ(ModeOf(temp), 0700u);

  ::chmod(temp.c_str(), 0777);
  EXPECT_EQ(KnownFolders::UserTemp(), temp);
  EXPECT_EQ(ModeOf(temp), 0700u);
}

TEST(KnownFoldersTest, PrivateDirectoryRefusesALink) {
  const std::string target = corvane::test::TestRoot() + "/elsewhere";
  const std::string link = corvane::test::TestRoot() + "/link";
  std::filesystem::create_directory(target);
  std::filesystem::create_directory_symlink(target, link);
  EXPECT_FALSE(KnownFolders::EnsurePrivateDirectory(link));
  EXPECT_TRUE(KnownFolders::EnsurePrivateDirectory(corvane::test::TestRoot() + "/a/b/c"));
  EXPECT_EQ(ModeOf(corvane::test::TestRoot() + "/a/b/c"), 0700u);
}

TEST(KnownFoldersTest, ExecutablePathIsThisProgram) {
  EXPECT_EQ(std::filesystem::path(KnownFolders::ExecutablePath()).filename(), "platform_paths_tests");
}

// Folders a program makes (root's among them: the rule store, the task store, its settings) have
// the mode asked for whatever umask it was started with; a folder that exists keeps its own.
TEST(KnownFoldersTest, NewFoldersTakeTheirModeNotTheUmask) {
  struct Case {
    const char* name;
    mode_t umask;
    mode_t mode;
  };
  const Case cases[] = {
      {"umask 000", 0000, 0755},
      {"umask 077", 0077, 0755},
      {"umask 022, a private mode", 0022, 0700},
  };
  const std::string existing = corvane::test::TestRoot() + "/已有";
  std::filesystem::create_directory(existing);
  ::chmod(existing.c_str(), 0750);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string top = existing + "/" + c.name;
    const std::string path = top + "/规则/store/";
    const mode_t saved = ::umask(c.umask);
    const bool made = KnownFolders::EnsureDirectory(path, c.mode);
    ::umask(saved);
    ASSERT_TRUE(made);
    for (const std::string& folder : {top, top + "/规则", top + "/规则/store"}) {
      EXPECT_EQ(ModeOf(folder), c.mode) << folder;
    }
    EXPECT_EQ(ModeOf(existing), 0750u);
  }
  const std::string file = existing + "/a file";
  std::ofstream(file).close();
  EXPECT_FALSE(KnownFolders::EnsureDirectory(file + "/below"));
  EXPECT_FALSE(KnownFolders::EnsureDirectory(file));
}

TEST(KnownFoldersTest, SiblingProgramsAreFoundBesideTheProgramElseInTheBuildsProgramFolder) {
  const std::filesystem::path self(KnownFolders::ExecutablePath());
  EXPECT_EQ(KnownFolders::SiblingProgram(self.filename().string()), self.string());
  EXPECT_EQ(KnownFolders::SiblingProgram("程序"), (self.parent_path().parent_path() / "bin" / "程序").string());
}
