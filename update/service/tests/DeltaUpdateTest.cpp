#include "update/service/packages/DeltaUpdate.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/common/ServiceFiles.h"
#include "update/service/packages/InstallFolder.h"
#include "update/service/tests/ServiceTestData.h"
#include "update/service/tests/ZipFixture.h"

namespace fs = std::filesystem;
using corvane::test::kTestAppKey;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Files below `folder`, relative, with their contents.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).string()] = ReadText(entry.path());
    }
  }
  return files;
}

Json::Value Entry(const std::string& name, const std::string& data, bool link = false) {
  Json::Value entry;
  entry["name"] = name;
  entry["data"] = data;
  if (link) {
    entry["link"] = true;
  }
  return entry;
}

// An installed application "课件" 1.0 below the case folder, its configuration file announcing the
// delta to 1.1, and the archive's place in its download folder.
class DeltaUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = corvane::test::CaseFolder();
    installDir_ = root_ / "apps" / "课件" / "课件_1.0";
    newFolder_ = root_ / "apps" / "课件" / "课件_1.1";
    WriteText(installDir_ / "bin" / "a.txt", "old a");
    WriteText(installDir_ / "bin" / "keep.txt", "kept");
    WriteText(installDir_ / "old.txt", "to go");
    fs::create_directories(UpdateFolders::ConfigDirectory());
    configFile_ = AppConfigFile::ConfigFilePath(kTestAppKey);
    for (const auto& [key, value] : std::map<std::string, std::string>{{"AppKey", kTestAppKey},
                                                                      {"AppName", "课件"},
                                                                      {"Version", "1.1"},
                                                                      {"VersionBak", "1.0"},
                                                                      {"InstallDir", installDir_.string()},
                                                                      {"DeltaReady", "false"}}) {
      ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(configFile_, key, value));
    }
    downloads_ = AppConfigFile::AppDownloadFolder(kTestAppKey);
    fs::create_directories(downloads_);
    archive_ = downloads_ / "1.0-1.1.zip";
    workFolder_ = downloads_ / "1.0-1.1";
  }
  void TearDown() override {
    fs::remove_all(root_ / "apps");
    fs::remove_all(downloads_);
  }

  std::string DeltaReady() {
    std::string ready;
    AppConfigFile::GetIniValue(configFile_, AppConfigFile::kOwner, "DeltaReady", ready);
    return ready;
  }

  fs::path root_, installDir_, newFolder_, downloads_, archive_, workFolder_;
  std::string configFile_;
};

TEST_F(DeltaUpdateTest, ArchiveOverTheInstalledTreeMakesTheNewVersionFolder) {
  Json::Value entries(Json::arrayValue);
  entries.append(Entry("bin/a.txt", "new a"));
  entries.append(Entry("bin/新文件.txt", "added"));
  entries.append(Entry("diff.json", R"([{"operation":"delete","locPath":"\\old.txt"},)"
                                    R"({"operation":"add","locPath":"\\bin\\keep.txt"}])"));
  entries.append(Entry("VersionConfig.json", "{}"));
  entries.append(Entry("Before.bat", "pwd > before.where\n"));
  entries.append(Entry("After.bat", "pwd > after.where\n"));
  ASSERT_TRUE(corvane::test::MakeZip(archive_.string(), entries));

  DeltaUpdate::PrepareDeltaUpdate(configFile_);

  const std::map<std::string, std::string> expected{
      {"bin/a.txt", "new a"},
      {"bin/keep.txt", "kept"},
      {"bin/新文件.txt", "added"},
      {"Before.bat", "pwd > before.where"},
      {"After.bat", "pwd > after.where"},
      {"before.where", workFolder_.string()},
      {"after.where", newFolder_.string()},
  };
  EXPECT_EQ(Tree(newFolder_), expected);
  EXPECT_EQ(DeltaReady(), "true");
  EXPECT_TRUE(DeltaUpdate::IsDeltaPrepared(configFile_));
  EXPECT_TRUE(fs::exists(archive_)) << "the archive stays";
  EXPECT_FALSE(fs::exists(workFolder_));
  EXPECT_EQ(ReadText(installDir_ / "old.txt"), "to go") << "the installed version is not touched";
  EXPECT_EQ(ReadText(installDir_ / "bin" / "a.txt"), "old a");
}

TEST_F(DeltaUpdateTest, AServiceStartedWithAnOpenUmaskMakesNothingOthersCanWrite) {
  Json::Value entries(Json::arrayValue);
  entries.append(Entry("bin/a.txt", "new a"));
  entries.append(Entry("新目录/", ""));
  entries.append(Entry("新目录/深/新文件.txt", "added"));
  ASSERT_TRUE(corvane::test::MakeZip(archive_.string(), entries));
  const std::string record = (fs::path(UpdateFolders::ConfigDirectory()) / "新记录.ini").string();

  // As when started by hand or by a wrapper that sets no umask.
  const mode_t before = ::umask(0);
  DeltaUpdate::PrepareDeltaUpdate(configFile_);
  const bool made = ServiceFiles::EnsureFile(record);
  ::umask(before);

  ASSERT_EQ(DeltaReady(), "true");
  ASSERT_TRUE(made);
  std::vector<fs::path> madePaths{record, newFolder_};
  for (const auto& entry : fs::recursive_directory_iterator(newFolder_)) {
    madePaths.push_back(entry.path());
  }
  for (const fs::path& path : madePaths) {
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & 022, 0u) << path << " can be written by others";
  }
  EXPECT_EQ(ReadText(newFolder_ / "新目录" / "深" / "新文件.txt"), "added");
}

TEST_F(DeltaUpdateTest, ArchivesThatCouldWriteOutsideOrAreBrokenPrepareNothing) {
  const fs::path outsideAbsolute = root_ / "absolute-target";
  constexpr auto kNone = corvane::test::ZipDamage::kNone;
  struct Case {
    const char* name;
    Json::Value entry;
    corvane::test::ZipDamage damage;
  } cases[] = {
      {"parent steps", Entry("../../x", "escaped"), kNone},
      {"absolute name", Entry(outsideAbsolute.string(), "escaped"), kNone},
      {"backslash", Entry("..\\..\\x", "escaped"), kNone},
      {"link entry", Entry("bin/link", root_.string()), kNone},
      {"truncated", Entry("bin/b.txt", std::string(60000, 'z')), corvane::test::ZipDamage::kTruncate},
      {"entry data damaged", Entry("bin/b.txt", std::string(60000, 'z')), corvane::test::ZipDamage::kCorrupt},
  };
  cases[3].entry["link"] = true;
  for (const auto& c : cases) {
    Json::Value entries(Json::arrayValue);
    entries.append(Entry("bin/a.txt", "new a"));
    entries.append(c.entry);
    ASSERT_TRUE(corvane::test::MakeZip(archive_.string(), entries, c.damage)) << c.name;

    DeltaUpdate::PrepareDeltaUpdate(configFile_);

    EXPECT_EQ(DeltaReady(), "false") << c.name;
    EXPECT_FALSE(DeltaUpdate::IsDeltaPrepared(configFile_)) << c.name;
    EXPECT_FALSE(fs::exists(newFolder_)) << c.name;
    EXPECT_FALSE(fs::exists(workFolder_)) << c.name;
    EXPECT_FALSE(fs::exists(downloads_.parent_path() / "x")) << c.name;
    EXPECT_FALSE(fs::exists(outsideAbsolute)) << c.name;
  }
  WriteText(archive_, "no zip at all");
  DeltaUpdate::PrepareDeltaUpdate(configFile_);
  EXPECT_EQ(DeltaReady(), "false");
}

TEST_F(DeltaUpdateTest, DeletionsReachingOutsideTheNewFolderAreSkipped) {
  const fs::path victim = root_ / "apps" / "victim";
  WriteText(victim, "mine");
  Json::Value entries(Json::arrayValue);
  entries.append(Entry("diff.json", R"([{"operation":"delete","locPath":"/../../victim"},)"
                                    R"({"operation":"delete","locPath":"\\..\\..\\victim"},)"
                                    R"({"operation":"delete","locPath":"\\bin\\a.txt"}])"));
  ASSERT_TRUE(corvane::test::MakeZip(archive_.string(), entries));

  DeltaUpdate::PrepareDeltaUpdate(configFile_);

  EXPECT_EQ(ReadText(victim), "mine");
  EXPECT_FALSE(fs::exists(newFolder_ / "bin" / "a.txt"));
  EXPECT_EQ(DeltaReady(), "true");
}

TEST_F(DeltaUpdateTest, ADiffListThatIsNoListDeletesNothing) {
  for (const std::string diff : {R"({"operation":"delete","locPath":"\\old.txt"})", R"([{"operation":"delete",)",
                                 R"(["\\old.txt", 7, {"operation":"delete","locPath":3}])"}) {
    Json::Value entries(Json::arrayValue);
    entries.append(Entry("diff.json", diff));
    ASSERT_TRUE(corvane::test::MakeZip(archive_.string(), entries));

    DeltaUpdate::PrepareDeltaUpdate(configFile_);

    EXPECT_EQ(ReadText(newFolder_ / "old.txt"), "to go") << diff;
    EXPECT_FALSE(fs::exists(newFolder_ / "diff.json")) << diff;
    EXPECT_EQ(DeltaReady(), "true") << diff;
    ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(configFile_, "DeltaReady", "false"));
  }
}

TEST_F(DeltaUpdateTest, UnsafeNamesAndFoldersOthersCanWritePrepareNothing) {
  Json::Value entries(Json::arrayValue);
  entries.append(Entry("bin/a.txt", "new a"));
  ASSERT_TRUE(corvane::test::MakeZip(archive_.string(), entries));
  struct Case {
    const char* name;
    const char* key;
    std::string value;
    mode_t appsMode;
  } cases[] = {
      {"parent others can write", "Version", "1.1", 0777},
      {"version with a parent step", "Version", "../1.1", 0755},
      {"name with a slash", "AppName", "a/b", 0755},
      {"relative InstallDir", "InstallDir", "apps/课件/课件_1.0", 0755},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(configFile_, c.key, c.value));
    ASSERT_EQ(::chmod((root_ / "apps" / "课件").c_str(), c.appsMode), 0);

    DeltaUpdate::PrepareDeltaUpdate(configFile_);

    EXPECT_EQ(DeltaReady(), "false") << c.name;
    EXPECT_EQ(std::set<std::string>{"课件_1.0"}, [&] {
      std::set<std::string> names;
      for (const auto& entry : fs::directory_iterator(root_ / "apps" / "课件")) {
        names.insert(entry.path().filename().string());
      }
      return names;
    }()) << c.name;
    ::chmod((root_ / "apps" / "课件").c_str(), 0755);
    SetUp();
  }
}

// The service copies as root: a copy is never more than its original, whoever owns that.
TEST_F(DeltaUpdateTest, CopiesKeepTheirOwnersAndLoseSetIdBits) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to give files to other users";
  }
  struct File {
    const char* name;
    uid_t owner;
    mode_t mode, copied;
  } files[] = {
      {"bin/学生程序", 65534, 04755, 0755},
      {"私有/教师的.txt", 1000, 0600, 0600},
      {"bin/组程序", 0, 02755, 0755},
  };
  for (const File& f : files) {
    WriteText(installDir_ / f.name, "内容");
    ASSERT_EQ(::chown((installDir_ / f.name).c_str(), f.owner, f.owner), 0);
    ASSERT_EQ(::chmod((installDir_ / f.name).c_str(), f.mode), 0);
  }
  ASSERT_EQ(::chmod((installDir_ / "私有").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(installDir_.c_str(), 0750), 0);
  Json::Value entries(Json::arrayValue);
  entries.append(Entry("bin/a.txt", "new a"));
  ASSERT_TRUE(corvane::test::MakeZip(archive_.string(), entries));

  DeltaUpdate::PrepareDeltaUpdate(configFile_);

  ASSERT_EQ(DeltaReady(), "true");
  struct stat top {};
  ASSERT_EQ(::lstat(newFolder_.c_str(), &top), 0);
  EXPECT_EQ(top.st_mode & 07777, 0750u) << "the new version folder has the installed one's mode";
  for (const File& f : files) {
    struct stat copy {};
    ASSERT_EQ(::lstat((newFolder_ / f.name).c_str(), &copy), 0) << f.name;
    EXPECT_EQ(copy.st_uid, f.owner) << f.name;
    EXPECT_EQ(copy.st_gid, f.owner) << f.name;
    EXPECT_EQ(copy.st_mode & 07777, f.copied) << f.name;
    EXPECT_EQ(ReadText(newFolder_ / f.name), "内容") << f.name;
  }
  struct stat folder {};
  ASSERT_EQ(::lstat((newFolder_ / "私有").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u) << "the teacher's file stays in a folder only root can enter";
}

// Links, special files and folders another user can change are where a user redirects a copy
// made as root; a new version folder planted as a link in a shared sticky folder too.
TEST_F(DeltaUpdateTest, LinksSpecialFilesAndFoldersOthersCanChangeAreNotCopied) {
  const bool root = ::geteuid() == 0;
  const fs::path victim = root_ / "受害者";
  struct Case {
    const char* name;
    std::function<void()> plant;
    bool needsRoot;
    // The new folder is there before the preparation, and so stays.
    bool planted = false;
  } cases[] = {
      {"a link in the tree", [&] { fs::create_symlink(victim, installDir_ / "bin" / "链接"); }, false},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo((installDir_ / "bin" / "管道").c_str(), 0644), 0); }, false},
      {"a folder others may write",
       [&] {
         fs::create_directories(installDir_ / "共享");
         ASSERT_EQ(::chmod((installDir_ / "共享").c_str(), 0777), 0);
       },
       false},
      {"a sticky folder others may write",
       [&] {
         fs::create_directories(installDir_ / "共享");
         ASSERT_EQ(::chmod((installDir_ / "共享").c_str(), 01777), 0);
       },
       false},
      {"another user's folder",
       [&] {
         fs::create_directories(installDir_ / "学生");
         ASSERT_EQ(::chown((installDir_ / "学生").c_str(), 65534, 65534), 0);
       },
       true},
      {"the new folder planted as a link in a sticky folder",
       [&] {
         ASSERT_EQ(::chmod((root_ / "apps" / "课件").c_str(), 01777), 0);
         fs::create_symlink(victim, newFolder_);
       },
       false, true},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && !root) {
      continue;
    }
    fs::create_directories(victim);
    Json::Value entries(Json::arrayValue);
    entries.append(Entry("bin/a.txt", "new a"));
    entries.append(Entry("After.bat", "touch after.ran\n"));
    ASSERT_TRUE(corvane::test::MakeZip(archive_.string(), entries));
    c.plant();

    DeltaUpdate::PrepareDeltaUpdate(configFile_);

    EXPECT_EQ(DeltaReady(), "false") << c.name;
    EXPECT_FALSE(DeltaUpdate::IsDeltaPrepared(configFile_)) << c.name;
    EXPECT_TRUE(fs::is_empty(victim)) << c.name;
    EXPECT_FALSE(fs::exists(newFolder_ / "after.ran")) << c.name;
    EXPECT_EQ(fs::exists(fs::symlink_status(newFolder_)), c.planted) << c.name << ": half a copy stays";
    fs::remove_all(victim);
    TearDown();
    SetUp();
  }
}

// A student's file in the installation folder, made a sparse file of 4 GiB: the copy would write
// all of it, holes included, so it is measured by its length, and a copy that does not fit with a
// twentieth of the disk to spare is not begun. On a small disk of the case's own.
TEST_F(DeltaUpdateTest, ACopyThatWouldNotFitIsNotBegun) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root for a mount namespace and a disk of its own";
  }
  CORVANE_CASE_IN_OWN_PROCESS();
  ASSERT_EQ(::unshare(CLONE_NEWNS), 0);
  ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
  const fs::path apps = root_ / "apps";
  ASSERT_EQ(::mount("corvane-test-disk", apps.c_str(), "tmpfs", 0, "size=16m,mode=0755"), 0);
  const std::unique_ptr<const char, void (*)(const char*)> unmount(apps.c_str(),
                                                                    [](const char* at) { ::umount2(at, MNT_DETACH); });
  WriteText(installDir_ / "bin" / "a.txt", "old a");
  const fs::path sparse = installDir_ / "学生的文件";
  {
    std::ofstream create(sparse);
  }
  ASSERT_EQ(::truncate(sparse.c_str(), off_t{4} << 30), 0);
  ASSERT_EQ(::chown(sparse.c_str(), 65534, 65534), 0);
  Json::Value entries(Json::arrayValue);
  entries.append(Entry("bin/a.txt", "new a"));
  ASSERT_TRUE(corvane::test::MakeZip(archive_.string(), entries));
  struct statvfs before {};
  ASSERT_EQ(::statvfs(apps.c_str(), &before), 0);

  DeltaUpdate::PrepareDeltaUpdate(configFile_);

  EXPECT_EQ(DeltaReady(), "false");
  EXPECT_FALSE(fs::exists(newFolder_));
  struct statvfs after {};
  ASSERT_EQ(::statvfs(apps.c_str(), &after), 0);
  EXPECT_EQ(after.f_bfree, before.f_bfree) << "the disk holds what a copy began";

  // Without the sparse file it fits.
  fs::remove(sparse);
  DeltaUpdate::PrepareDeltaUpdate(configFile_);
  EXPECT_EQ(DeltaReady(), "true");
  EXPECT_EQ(ReadText(newFolder_ / "bin" / "a.txt"), "new a");
}

TEST(InstallFolderTest, TheRootAndSystemFoldersAreNoInstallationFolders) {
  // On a merged /usr, /lib and /usr/lib are one folder, and a link can lead there under any name.
  const fs::path link = corvane::test::CaseFolder() + "/链接";
  fs::create_directory_symlink("/usr/lib", link);
  for (const std::string& refused : std::vector<std::string>{
           "/", "//", "/home", "/opt", "/proc/self/root", "/sys/x", "/dev/shm/x", "/usr/lib", "/var/log", "/etc/课件",
        "/usr", "课件", "", "/opt/课件/", "/opt//课件", "/opt/课件/../x", "/opt/./课件", "/lib/课件", "/bin/课件",
        "/usr/lib/课件", "/usr/bin/课件", "/usr/sbin/课件", "/usr/lib64/课件", (link / "课件").string()}) {
    EXPECT_FALSE(InstallFolder::Fault(refused).empty()) << refused;
  }
  for (const std::string accepted : {"/opt/课件", "/usr/local/课件", "/home/教师/课件", "/var/lib/课件/1.0"}) {
    EXPECT_EQ(InstallFolder::Fault(accepted), "") << accepted;
  }
}

TEST_F(DeltaUpdateTest, TheSameFolderAsTheInstalledOneIsNotPrepared) {
  ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(configFile_, "Version", "1.0"));
  ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(configFile_, "VersionBak", "0.9"));
  Json::Value entries(Json::arrayValue);
  entries.append(Entry("old.txt", "overwritten"));
  ASSERT_TRUE(corvane::test::MakeZip((downloads_ / "0.9-1.0.zip").string(), entries));
  for (const std::string& installDir : {installDir_.string(), installDir_.string() + "/", installDir_.string() + "/."}) {
    ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(configFile_, "InstallDir", installDir));

    DeltaUpdate::PrepareDeltaUpdate(configFile_);

    EXPECT_EQ(ReadText(installDir_ / "old.txt"), "to go") << installDir;
    EXPECT_EQ(DeltaReady(), "false") << installDir;
  }
}

}  // namespace
