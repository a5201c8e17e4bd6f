#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "core/identity/MD5.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/TestRoot.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/RecordLimit.h"
#include "update/service/apps/RecordOwner.h"
#include "update/service/cycle/AppRegistration.h"
#include "update/service/endpoints/UptodateServerBase.h"
#include "update/service/packages/DownloadThreads.h"
#include "update/service/tests/ServiceTestData.h"
#include "update/service/tests/UpdateCloud.h"

namespace fs = std::filesystem;
using corvane::test::kTestAppKey;
using corvane::test::UpdateCloud;
using veskupdate::server::app::RequestMessage;
using veskupdate::server::app::UpdateMessage;

namespace {

const std::string kReadyInstaller = "#!/bin/sh\n# 课件助手 2.0\nexit 0\n";

// The request logic with its answers kept instead of sent.
class KeptAnswerServer : public UptodateServerBase {
 public:
  using UptodateServerBase::UptodateServerBase;
  bool SendData(const std::string&, const char* data, size_t length, const std::string& command) override {
    answers.push_back({command, std::string(data, length)});
    return true;
  }
  std::vector<std::pair<std::string, std::string>> answers;
};

// How the cloud answers the application's query.
enum class Cloud { kServerError, kRefused, kGarbage, kNoUpdate };

class PushToAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cloud_.Started());
    sysfs_.Add("eth0", "pci0000:00/0000:00:03.0/net/eth0", "52:54:00:12:34:56");
    sysfs_.Use();
    fs::create_directories(UpdateFolders::ConfigDirectory());
    fs::remove_all(UpdateFolders::DownloadDirectory());
    configFile_ = AppConfigFile::ConfigFilePath(kTestAppKey);
    fs::remove(configFile_);
    installDir_ = corvane::test::CaseFolder() + "/课件助手";
    fs::create_directories(installDir_);
  }

  void SetCloud(Cloud cloud) {
    UpdateCloud::SetServiceSetting("CloudURL", cloud == Cloud::kRefused
                                                   ? "https://127.0.0.1:" + std::to_string(refused_.Port())
                                                   : cloud_.Url());
    Json::Value scenario;
    Json::Value& answer = scenario["update"][kTestAppKey];
    answer["status"] = 200;
    switch (cloud) {
      case Cloud::kServerError:
        answer["status"] = 500;
        answer["body"] = "内部错误";
        break;
      case Cloud::kRefused:
        break;
      case Cloud::kGarbage:
        answer["body_hex"] = "00ff7b226861735570646174";
        break;
      case Cloud::kNoUpdate:
        answer["body"] = R"({"hasUpdate":false})";
        break;
    }
    cloud_.SetScenario(scenario);
  }

  // What an earlier query and its download left: version 2.0 offered, its installer verified.
  std::string KeepReadyInstaller() {
    EXPECT_TRUE(AppConfigFile::SetIniValues(configFile_,
                                            {{AppConfigFile::kOwner, "AppKey", kTestAppKey},
                                             {AppConfigFile::kOwner, "Platform", "Windows"},
                                             {AppConfigFile::kOwner, "Version", "2.0"},
                                             {AppConfigFile::kOwner, "IsDeltaUpdate", "false"},
                                             {AppConfigFile::kOwner, "MD5", MD5(kReadyInstaller).ToString()}},
                                            {}));
    const std::string folder = AppConfigFile::AppDownloadFolder(kTestAppKey);
    fs::create_directories(folder);
    const std::string path = folder + "/2.0.exe";
    std::ofstream(path, std::ios::binary) << kReadyInstaller;
    return path;
  }

  // The answers to one query of `version` by the user `peer`.
  std::vector<UpdateMessage> Ask(uid_t peer = getuid(), const std::string& version = "1.0") {
    RequestMessage request;
    request.set_appkey(kTestAppKey);
    request.set_appname("课件助手");
    request.set_version(version);
    request.set_platform("Windows");
    request.set_installdir(installDir_);
    request.set_updatetype(RequestMessage::UPDATE_NON_AUTO);
    server_.answers.clear();
    server_.PushToApp("应用", ProtocolMessage::Serialize(request), peer);
    std::vector<UpdateMessage> answers;
    for (const auto& [command, payload] : server_.answers) {
      EXPECT_EQ(command, UpdateCommands::UPDATE_CMD_REP);
      answers.emplace_back();
      EXPECT_TRUE(ProtocolMessage::Parse(payload, answers.back()));
    }
    return answers;
  }

  UpdateCloud cloud_;
  corvane::test::FakeSysfs sysfs_;
  corvane::test::RefusedPort refused_;
  // Counts the downloads started instead of running them.
  std::atomic<int> downloadsStarted_{0};
  DownloadThreads downloads_{[this](const std::string&) { ++downloadsStarted_; }};
  KeptAnswerServer server_{downloads_};
  std::string configFile_;
  std::string installDir_;
};

const struct {
  const char* name;
  Cloud cloud;
} kFailedQueries[] = {
    {"HTTP 500", Cloud::kServerError},
    {"connection refused", Cloud::kRefused},
    {"an answer that does not read", Cloud::kGarbage},
};

TEST_F(PushToAppTest, AFailedCloudQueryIsNeverAnsweredAsNoUpdate) {
  for (const auto& c : kFailedQueries) {
    SCOPED_TRACE(c.name);
    SetCloud(c.cloud);
    EXPECT_TRUE(Ask().empty()) << "nothing was checked, so nothing may be answered";
    EXPECT_TRUE(downloads_.WaitAll(std::chrono::seconds(30)));
    EXPECT_EQ(downloadsStarted_, 0) << "no download from a cloud that could not be asked";
    EXPECT_EQ(AppConfigFile::GetOwnerAppName(configFile_), "课件助手") << "the request is still recorded";
  }
}

TEST_F(PushToAppTest, AReadyUpdateIsOfferedWhileTheCloudCannotBeAsked) {
  for (const auto& c : kFailedQueries) {
    SCOPED_TRACE(c.name);
    const std::string installer = KeepReadyInstaller();
    SetCloud(c.cloud);
    const std::vector<UpdateMessage> answers = Ask();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].updatecode(), UpdateMessage::UPDATE);
    EXPECT_EQ(answers[0].updatefilename(), installer);
    EXPECT_EQ(answers[0].updatefiletype(), UpdateMessage::INSTALLER);
    EXPECT_EQ(answers[0].updateversion(), "2.0");
    EXPECT_TRUE(fs::exists(installer));
  }
}

TEST_F(PushToAppTest, TheCloudsNoUpdateIsAnsweredAndDropsThePackages) {
  const std::string installer = KeepReadyInstaller();
  SetCloud(Cloud::kNoUpdate);
  for (const char* when : {"with a ready package", "without one"}) {
    SCOPED_TRACE(when);
    const std::vector<UpdateMessage> answers = Ask();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].updatecode(), UpdateMessage::UPDATE_NOT_EXIST);
    EXPECT_FALSE(fs::exists(installer));
  }
  EXPECT_TRUE(downloads_.WaitAll(std::chrono::seconds(30)));
  EXPECT_EQ(downloadsStarted_, 0);
}

// The teacher's program is installed by the administrator, who registers its record as root: a
// student who asks first with a version of 9.9.9.9 neither takes the record nor makes later queries
// find no update; every user's query is checked as root recorded it.
TEST_F(PushToAppTest, ARegisteredApplicationTakesNoUsersRequestButIsCheckedForEveryone) {
  constexpr uid_t kTeacher = 1000;
  constexpr uid_t kStudent = 65534;
  ASSERT_EQ(AppRegistration::Register(kTestAppKey, "1.0", installDir_, "课件助手", "Windows"), "");
  Json::Value scenario;
  Json::Value& answer = scenario["update"][kTestAppKey];
  answer["status"] = 200;
  answer["below"] = "2.0";
  answer["body"] = R"({"hasUpdate":true,"delta":false,"isForceInstall":false,"name":"课件助手",)"
                   R"("originVersionCode":"1.0","targetVersionCode":"2.0","downloadUrl":"https://127.0.0.1:1/2.0.exe",)"
                   R"("fileMd5":")" + MD5(kReadyInstaller).ToString() + R"("})";
  cloud_.SetScenario(scenario);
  UpdateCloud::SetServiceSetting("CloudURL", cloud_.Url());

  std::vector<UpdateMessage> answers = Ask(kStudent, "9.9.9.9");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].updatecode(), UpdateMessage::UPDATE_NOT_EXIST);
  EXPECT_EQ(AppConfigFile::GetOwnerVersionBak(configFile_), "1.0");
  EXPECT_EQ(AppConfigFile::GetOwnerVersion(configFile_), "2.0") << "checked for the installed version";
  EXPECT_TRUE(downloads_.WaitAll(std::chrono::seconds(30)));
  EXPECT_EQ(downloadsStarted_, 1);
  std::string registeredBy;
  AppConfigFile::GetIniValue(configFile_, AppConfigFile::kOwner, "RegisteredBy", registeredBy);
  EXPECT_EQ(registeredBy, "0");

  const std::string installer = KeepReadyInstaller();
  answers = Ask(kTeacher, "1.0");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].updatecode(), UpdateMessage::UPDATE);
  EXPECT_EQ(answers[0].updatefilename(), installer);
  EXPECT_EQ(answers[0].updateversion(), "2.0");
  EXPECT_EQ(AppConfigFile::GetInstallDir(configFile_), installDir_);
}

// Each record costs root's disk and a cloud query in every daily pass: a user makes a handful, users
// together a bounded number, and a user's record never says which kind of package root installs.
// An ar archive of these members, named exactly so.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string bytes = "!<arch>\n";
  for (const auto& [name, data] : members) {
    char header[61];
    std::snprintf(header, sizeof header, "%-16s%-12s%-6s%-6s%-8s%-10zu`\n", name.c_str(), "0", "0", "0", "100644",
                  data.size());
    bytes += std::string(header, 60) + data + (data.size() % 2 == 1 ? "\n" : "");
  }
  return bytes;
}

// What may not be installed for root's record of a Linux application is offered to no one and is
// not kept, whoever's download or cloud brought it: only the package dpkg takes, the record's own, for
// this machine.
TEST_F(PushToAppTest, AFileRootMayNotInstallIsNeitherOfferedNorKept) {
  ASSERT_EQ(AppRegistration::Register(kTestAppKey, "1.0", installDir_, "课件助手", "Linux", "corvane"), "");
  const fs::path tree = corvane::test::CaseFolder() + "/包";
  fs::create_directories(tree / "DEBIAN");
  std::ofstream(tree / "DEBIAN" / "control")
      << "Package: corvane\nVersion: 2.0\nArchitecture: i386\nMaintainer: T <t@t.invalid>\nDescription: t\n";
  const std::string i386 = corvane::test::CaseFolder() + "/i386.deb";
  ASSERT_EQ(std::system(("dpkg-deb --build --root-owner-group '" + tree.string() + "' '" + i386 +
                         "' >/dev/null 2>&1").c_str()),
            0);
  std::ifstream built(i386, std::ios::binary);
  const std::string builtForI386((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
  const std::pair<std::string, std::string> version{"debian-binary", "2.0\n"};
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a script", "#!/bin/sh\nid > /tmp/ran-as-root\n"},
      {"four members", Archive({version, {"control.tar.xz", "c"}, {"data.tar.xz", "d"}, {"extra", "e"}})},
      {"two controls", Archive({version, {"control.tar.xz", "c"}, {"control.tar.gz", "c"}, {"data.tar.xz", "d"}})},
      {"a control named twice the GNU way", Archive({version, {"control.tar.gz//", "c"}, {"data.tar.xz", "d"}})},
      {"built for another machine", builtForI386},
  };
  SetCloud(Cloud::kRefused);
  const std::string path = AppConfigFile::AppDownloadFolder(kTestAppKey) + "/2.0.deb";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << c.bytes;
    ASSERT_TRUE(AppConfigFile::SetIniValues(configFile_,
                                            {{AppConfigFile::kOwner, "Version", "2.0"},
                                             {AppConfigFile::kOwner, "IsDeltaUpdate", "false"},
                                             {AppConfigFile::kOwner, "MD5", MD5(c.bytes).ToString()}},
                                            {}));
    for (const UpdateMessage& answer : Ask(1000)) {
      EXPECT_NE(answer.updatecode(), UpdateMessage::UPDATE);
      EXPECT_NE(answer.updatecode(), UpdateMessage::FORCE_UPDATE);
    }
    EXPECT_FALSE(fs::exists(path)) << "kept as a package";
  }
}

TEST_F(PushToAppTest, UsersMakeABoundedNumberOfRecordsAndNeverChooseTheirPlatform) {
  constexpr uid_t kStudent = 65534;
  SetCloud(Cloud::kNoUpdate);
  const auto key = [](int n) {
    char text[41];
    std::snprintf(text, sizeof text, "%040x", 0xfe000 + n);
    return std::string(text);
  };
  const auto ask = [this](const std::string& appKey, uid_t peer) {
    RequestMessage request;
    request.set_appkey(appKey);
    request.set_appname("学生的程序");
    request.set_version("0.0.1");
    request.set_platform("Linux");
    request.set_installdir(installDir_);
    server_.answers.clear();
    server_.PushToApp("应用", ProtocolMessage::Serialize(request), peer);
    return fs::exists(AppConfigFile::ConfigFilePath(appKey));
  };
  for (int n = 0; n < RecordLimit::kPerUser; ++n) {
    EXPECT_TRUE(ask(key(n), kStudent)) << n;
  }
  EXPECT_FALSE(ask(key(RecordLimit::kPerUser), kStudent)) << "one record past the user's bound";
  ASSERT_EQ(server_.answers.size(), 1u) << "refused, but answered";
  std::string platform;
  AppConfigFile::GetIniValue(AppConfigFile::ConfigFilePath(key(0)), "Owner", "Platform", platform);
  EXPECT_EQ(platform, "");
  EXPECT_EQ(AppConfigFile::PackageExtension(key(0)), ".exe");
  EXPECT_TRUE(ask(key(RecordLimit::kPerUser), 0)) << "root's records are not bounded";

  // Other users' records up to the bound of all users' together.
  for (int n = 100; n < 100 + RecordLimit::kUsersInAll - RecordLimit::kPerUser; ++n) {
    ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(key(n), "RegisteredBy", std::to_string(2000 + n)));
  }
  EXPECT_FALSE(ask(key(99), 1000)) << "a new user's first record past the bound of all";
  EXPECT_TRUE(ask(key(98), 0));
  // The teacher at the PC's own screen is not held to it: users in the background cannot take
  // the teacher's places.
  std::string why;
  EXPECT_FALSE(RecordLimit::Claim(AppConfigFile::ConfigFilePath(key(97)), 1001, false, why));
  EXPECT_TRUE(RecordLimit::Claim(AppConfigFile::ConfigFilePath(key(97)), 1001, true, why)) << why;
  EXPECT_FALSE(RecordLimit::Claim(AppConfigFile::ConfigFilePath(key(96)), 65534, true, why))
      << "the user at the screen past their own bound";
}

// A user's records outlive their account unless taken out: the daily pass takes out the records,
// and downloads, of users no account has, so their places come free and an account later given the
// same uid inherits none of them; the records of existing users and root's stay.
TEST_F(PushToAppTest, RecordsOfAccountsThatAreGoneAreTakenOut) {
  struct Case {
    const char* key;
    const char* registeredBy;
    bool kept;
  };
  const std::string self = std::to_string(::getuid());
  const Case cases[] = {
      {"a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1", "3999999", false},
      {"a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2a2", self.c_str(), true},
      {"a3a3a3a3a3a3a3a3a3a3a3a3a3a3a3a3a3a3a3a3", "0", true},
      {"a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4", "", true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(c.key, "AppKey", c.key));
    if (*c.registeredBy != '\0') {
      ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(c.key, RecordOwner::kKey, c.registeredBy));
    }
    fs::create_directories(AppConfigFile::AppDownloadFolder(c.key));
    std::ofstream(AppConfigFile::AppDownloadFolder(c.key) + "/1.1.exe") << "安装包";
  }
  // A directory service among the account database's sources may answer "no such account" when it
  // cannot be reached: nothing is taken out then.
  const std::string nsswitch = corvane::test::CaseFolder() + "/nsswitch.conf";
  std::ofstream(nsswitch) << "# 名字服务\npasswd:   files [NOTFOUND=continue] sss\ngroup: files\n";
  RecordOwner::ForgetGoneOwners(nsswitch);
  for (const Case& c : cases) {
    EXPECT_TRUE(fs::exists(AppConfigFile::ConfigFilePath(c.key))) << c.registeredBy;
  }
  std::ofstream(nsswitch) << "passwd:   files systemd\n";
  RecordOwner::ForgetGoneOwners(nsswitch);
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(AppConfigFile::ConfigFilePath(c.key)), c.kept) << c.registeredBy;
    EXPECT_EQ(fs::exists(AppConfigFile::AppDownloadFolder(c.key)), c.kept) << c.registeredBy;
  }
}

}  // namespace
