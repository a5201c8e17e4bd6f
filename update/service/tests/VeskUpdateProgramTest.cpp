#include "update/service/VeskUpdateProgram.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ini/IniFile.h"
#include "tests/support/TestRoot.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/endpoints/ServedPeer.h"
#include "update/service/endpoints/UptodateZMQServer.h"

namespace fs = std::filesystem;
using corvane::test::CaseFolder;

namespace {

TEST(VeskUpdateProgramTest, EnsureDirectoryTellsWhetherItMadeTheFolder) {
  const std::string folder = CaseFolder() + "/配置/子目录";
  EXPECT_EQ(VeskUpdateProgram::EnsureDirectory(folder), 1);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(VeskUpdateProgram::EnsureDirectory(folder), 0);
  const std::string file = CaseFolder() + "/文件";
  std::ofstream(file) << "x";
  EXPECT_EQ(VeskUpdateProgram::EnsureDirectory(file + "/below"), -1);

  // Started with an open umask, the service still makes folders only it can write.
  const std::string open = CaseFolder() + "/下载/文件夹";
  const mode_t before = ::umask(0);
  EXPECT_EQ(VeskUpdateProgram::EnsureDirectory(open), 1);
  ::umask(before);
  for (const std::string& folder : {open, CaseFolder() + "/下载"}) {
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << folder;
  }
}

TEST(VeskUpdateProgramTest, OnlyAMissingOrOwnUnsharedBaseFolderIsTrusted) {
  struct Case {
    const char* name;
    mode_t mode;
    bool otherOwner;
    bool trusted;
  };
  const Case cases[] = {
      {"own 0755", 0755, false, true},  {"own 0700", 0700, false, true},   {"group writable", 0775, false, false},
      {"world writable", 0757, false, false}, {"another user's", 0755, true, false},
  };
  EXPECT_TRUE(VeskUpdateProgram::IsBaseFolderTrusted(CaseFolder() + "/没有"));
  for (const Case& c : cases) {
    if (c.otherOwner && ::geteuid() != 0) {
      continue;  // only root can give a folder away
    }
    const std::string folder = CaseFolder() + "/" + c.name;
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(VeskUpdateProgram::IsBaseFolderTrusted(folder), c.trusted) << c.name;
  }
  const std::string file = CaseFolder() + "/a file";
  std::ofstream(file) << "x";
  EXPECT_FALSE(VeskUpdateProgram::IsBaseFolderTrusted(file));
}

TEST(VeskUpdateProgramTest, ListenPortIsADecimalPortElseTheDefault) {
  const struct {
    const char* text;
    int port;
  } cases[] = {{"40000", 40000}, {"1", 1},         {"65535", 65535}, {"0", 39171},           {"65536", 39171},
               {"-5", 39171},    {"4000x", 39171}, {"", 39171},      {"99999999999", 39171}, {"端口", 39171}};
  fs::create_directories(UpdateFolders::BaseDirectory());
  EXPECT_EQ(UptodateZMQServer::ReadZmqListenPort(), 39171) << "no file";
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::IniFile::WriteString(UpdateFolders::ServiceIniPath(), "VeskUpdate", "ListenPort", c.text));
    EXPECT_EQ(UptodateZMQServer::ReadZmqListenPort(), c.port) << c.text;
  }
}

TEST(VeskUpdateProgramTest, RootAndTheServiceUserAreServed) {
  EXPECT_TRUE(ServedPeer::IsServedUser(0));
  EXPECT_TRUE(ServedPeer::IsServedUser(::geteuid()));
  // No login session has this runtime folder.
  EXPECT_FALSE(ServedPeer::IsServedUser(4000123));
}

}  // namespace
