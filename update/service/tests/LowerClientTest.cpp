#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/identity/MD5.h"
#include "tests/support/Hex.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/UpdateStop.h"
#include "update/service/cloud/PackageSignature.h"
#include "update/service/cloud/VeskUpdate.h"
#include "update/service/cycle/UpdateCycle.h"
#include "update/service/endpoints/UptodateSocketClient.h"
#include "update/service/tests/ServiceTestData.h"
#include "update/service/tests/SigningKey.h"
#include "update/service/tests/UpdateCloud.h"

namespace fs = std::filesystem;
using corvane::test::kTestAppKey;
using veskupdate::server::app::AppInfo;
using veskupdate::server::app::UpdateMessage;

namespace {

constexpr char kUpperKey[] = "0123456789abcdef0123456789abcdef01234567";
constexpr char kLowerFirst[] = "1111111111111111111111111111111111111111";
constexpr char kLowerSecond[] = "2222222222222222222222222222222222222222";
const std::string kLowerPackage = "#!/bin/sh\n# 上级服务的安装包 1.1\n";

std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An address of 127/8 of this run's own, so that port 9090 is free of other tests without root.
std::string RandomLoopback() {
  std::random_device random;
  return "127." + std::to_string(1 + random() % 250) + "." + std::to_string(random() % 256) + "." +
         std::to_string(1 + random() % 250);
}

class LowerClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cycle's threads stay in the namespace they were made in.
    CORVANE_CASE_IN_OWN_PROCESS();
    // As root, a network of the case's own: the upper service's web port 9090 is the product's, and
    // a server of the machine's on every address (a web console, say) holds it on 127/8 too.
    corvane::test::EnterOwnNetwork();
    cloud_ = std::make_unique<corvane::test::UpdateCloud>();
    ASSERT_TRUE(cloud_->Started());
    UpdateStop::Clear();
    fs::create_directories(webFolder_ + "/" + kTestAppKey);
    upper_ = std::make_unique<corvane::test::ScriptPeer>(std::vector<std::string>{
        corvane::test::FakePeerScript("upper_update_service.py"), "--address", address_, "--folder", webFolder_});
    const auto port = upper_->WaitFor("PORT ", std::chrono::seconds(20));
    ASSERT_TRUE(port) << upper_->Output();
    fs::create_directories(UpdateFolders::ConfigDirectory());
    fs::remove_all(UpdateFolders::DownloadDirectory());
    configFile_ = AppConfigFile::ConfigFilePath(kTestAppKey);
    fs::remove(configFile_);
    Set("Owner", "AppKey", kTestAppKey);
    Set("Owner", "AppName", "课件");
    Set("Owner", "VersionBak", "1.0");
    Set("Owner", "IsDeltaUpdate", "false");
    Set("Upper", "ServerIp", address_);
    Set("Upper", "ServerPort", port->substr(5));
    Set("Upper", "UpdateServerAppKey", kUpperKey);
    corvane::test::UpdateCloud::SetServiceSetting("UpperReplySeconds", "20");
    ASSERT_TRUE(key_.Made());
    corvane::test::UpdateCloud::SetServiceSetting("PackageKeyFile", key_.PublicKeyFile());
    cloud_->SetScenario(Json::Value(Json::objectValue));
  }
  void TearDown() override { UpdateStop::Clear(); }

  void Set(const std::string& section, const std::string& key, const std::string& value) {
    ASSERT_TRUE(AppConfigFile::SetIniValue(configFile_, section, key, value));
  }
  std::string Value(const std::string& section, const std::string& key) {
    std::string value;
    AppConfigFile::GetIniValue(configFile_, section, key, value);
    return value;
  }
  void StartCycle() {
    cycle_ = std::async(std::launch::async, [this] { UpdateCycle::DownloadProgram(configFile_); });
  }
  void EndCycle() {
    ASSERT_EQ(cycle_.wait_for(std::chrono::seconds(90)), std::future_status::ready) << "the cycle never ended";
  }
  // The next request the lower side sent to the upper service.
  AppInfo NextRequest() {
    AppInfo request;
    const auto line = upper_->WaitFor("PACKAGE ", std::chrono::seconds(30));
    EXPECT_TRUE(line) << "no request came";
    if (!line) return request;
    const size_t space = line->find(' ', 8);
    EXPECT_EQ(line->substr(8, space - 8), UpdateCommands::UPDATE_CMD_CLIENT_REQ);
    EXPECT_TRUE(ProtocolMessage::Parse(Unhex(line->substr(space + 1)), request));
    return request;
  }
  void Answer(const std::string& payload) {
    ASSERT_TRUE(upper_->Send(std::string("ANSWER ") + UpdateCommands::UPDATE_CMD_REP + " " +
                             corvane::test::Hex(payload)));
  }
  static std::string UpdateAnswer(UpdateMessage::UPDATECODE code, const std::string& key, const std::string& version,
                                  const std::string& md5) {
    UpdateMessage answer;
    answer.set_updatecode(code);
    answer.set_appkey(key);
    answer.set_updateversion(version);
    answer.set_updatefilename(version);
    answer.set_filemd5(md5);
    answer.set_platform("Windows");
    return ProtocolMessage::Serialize(answer);
  }
  // What the fake upper reported up to now: its web requests and the requests it was sent.
  std::string UpperReport() {
    EXPECT_TRUE(upper_->Send("MARK"));
    EXPECT_TRUE(upper_->WaitFor("MARK"));
    return upper_->Output();
  }
  // True when the cloud was asked for an update since the last call.
  bool CloudAsked() {
    std::string ignored;
    VeskUpdate::PullData(cloud_->Url() + "/marker", ignored);
    bool asked = false;
    for (Json::Value request = cloud_->NextRequest(); !request.isNull(); request = cloud_->NextRequest()) {
      if (request["path"] == "/marker") return asked;
      asked = asked || request["path"] == "/api/v1/update";
    }
    ADD_FAILURE() << "the marker request never came";
    return asked;
  }
  std::string Package(const std::string& key, const std::string& name) {
    return AppConfigFile::AppDownloadFolder(key) + "/" + name;
  }
  // Serves `bytes` as `name` for `key`, with a signature of `signer` beside (none when null).
  void Serve(const std::string& key, const std::string& name, const std::string& bytes,
             const corvane::test::SigningKey* signer) {
    fs::create_directories(webFolder_ + "/" + key);
    const std::string path = webFolder_ + "/" + key + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    fs::remove(path + ".sig");
    if (signer != nullptr) {
      ASSERT_TRUE(signer->SignBeside(path));
    }
  }
  void Serve(const std::string& key, const std::string& name, const std::string& bytes) {
    Serve(key, name, bytes, &key_);
  }
  // An installer that leaves `marker_` when it runs.
  std::string MarkingInstaller() const { return "#!/bin/sh\n# 安装程序\necho \"$@\" > '" + marker_ + "'\n"; }

  std::unique_ptr<corvane::test::UpdateCloud> cloud_;
  const std::string address_ = RandomLoopback();
  const std::string webFolder_ = corvane::test::CaseFolder() + "/上级";
  std::unique_ptr<corvane::test::ScriptPeer> upper_;
  std::string configFile_;
  std::future<void> cycle_;
  const corvane::test::SigningKey key_{corvane::test::CaseFolder() + "/发布者密钥"};
  const std::string marker_ = corvane::test::CaseFolder() + "/installer-ran";
};

TEST_F(LowerClientTest, ThePackageComesFromTheUpperServiceAndTheCloudIsNotAsked) {
  Serve(kTestAppKey, "1.1.exe", kLowerPackage);
  StartCycle();
  const AppInfo request = NextRequest();
  EXPECT_EQ(request.appkey(), kTestAppKey);
  EXPECT_EQ(request.version(), "1.0");
  EXPECT_EQ(request.platform(), "Windows");
  EXPECT_EQ(request.upperappkey(), kUpperKey);
  Answer(UpdateAnswer(UpdateMessage::UPDATE, kTestAppKey, "1.1", MD5(kLowerPackage).ToString()));
  EndCycle();
  EXPECT_EQ(ReadWhole(Package(kTestAppKey, "1.1.exe")), kLowerPackage);
  EXPECT_EQ(Value("Owner", "Version"), "1.1");
  EXPECT_EQ(Value("Owner", "MD5"), MD5(kLowerPackage).ToString());
  const std::string report = UpperReport();
  EXPECT_NE(report.find(std::string("GET /") + kTestAppKey + "/1.1.exe\n"), std::string::npos);
  EXPECT_NE(report.find(std::string("GET /") + kTestAppKey + "/1.1.exe.sig\n"), std::string::npos);
  // Kept beside the package, for this service's own lower services.
  EXPECT_TRUE(PackageSignature::VerifyKept(Package(kTestAppKey, "1.1.exe"), key_.PublicKeyFile()));
  EXPECT_FALSE(CloudAsked());
}

TEST_F(LowerClientTest, ASignedInstallerFromTheUpperServiceRunsAtOnce) {
  Set("Owner", "UpdateType", "Immediately");
  const std::string installer = MarkingInstaller();
  Serve(kTestAppKey, "1.1.exe", installer);
  StartCycle();
  NextRequest();
  Answer(UpdateAnswer(UpdateMessage::FORCE_UPDATE, kTestAppKey, "1.1", MD5(installer).ToString()));
  EndCycle();
  EXPECT_TRUE(corvane::test::PollUntil([this] { return ReadWhole(marker_) == "/S\n"; }, std::chrono::seconds(30)))
      << "the installer never ran";
}

// An upper service that is not the real one, or a network that changes what it says: whatever
// digest it gives, its package never takes its name, so nothing can run it. (Its endless bodies
// are the program test's, on a small disk of its own.)
TEST_F(LowerClientTest, AnUnsignedPackageFromTheUpperServiceIsNeverTaken) {
  Set("Owner", "UpdateType", "Immediately");
  const std::string installer = MarkingInstaller();
  const corvane::test::SigningKey stranger(corvane::test::CaseFolder() + "/陌生密钥");
  ASSERT_TRUE(stranger.Made());
  const std::string path = std::string("/") + kTestAppKey + "/6.6.exe";
  const struct {
    const char* name;
    const corvane::test::SigningKey* signer;
    bool keySet;
  } cases[] = {
      {"no signature", nullptr, true},
      {"another key's signature", &stranger, true},
      {"the right signature, but no package key set", &key_, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    corvane::test::UpdateCloud::SetServiceSetting("PackageKeyFile", c.keySet ? key_.PublicKeyFile() : "");
    Serve(kTestAppKey, "6.6.exe", installer, c.signer);
    const size_t reported = UpperReport().size();
    StartCycle();
    NextRequest();
    Answer(UpdateAnswer(UpdateMessage::FORCE_UPDATE, kTestAppKey, "6.6", MD5(installer).ToString()));
    EndCycle();
    EXPECT_EQ(UpperReport().find("GET " + path + "\n", reported) != std::string::npos, c.keySet);
    const std::string folder = AppConfigFile::AppDownloadFolder(kTestAppKey);
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << "a package or a temporary file stays";
    EXPECT_NE(Value("Owner", "Version"), "6.6");
    EXPECT_TRUE(CloudAsked());
    EXPECT_FALSE(fs::exists(marker_));
  }
}

TEST_F(LowerClientTest, AnInstallerInPlaceRunsOnlyWithItsSignature) {
  Set("Owner", "UpdateType", "Immediately");
  const std::string installer = MarkingInstaller();
  fs::create_directories(AppConfigFile::AppDownloadFolder(kTestAppKey));
  const std::string path = Package(kTestAppKey, "1.1.exe");
  std::ofstream(path, std::ios::binary) << installer;
  fs::permissions(path, fs::perms(0755));
  Set("Owner", "Version", "1.1");
  Set("Owner", "MD5", MD5(installer).ToString());
  UptodateSocketClient client(configFile_);
  client.DoUpdate();
  EXPECT_FALSE(fs::exists(marker_)) << "an installer without a signature ran";
  EXPECT_FALSE(fs::exists(path)) << "a file that may not be installed is kept";
  std::ofstream(path, std::ios::binary) << installer;
  fs::permissions(path, fs::perms(0755));
  ASSERT_TRUE(key_.SignBeside(path));
  client.DoUpdate();
  EXPECT_TRUE(corvane::test::PollUntil([this] { return ReadWhole(marker_) == "/S\n"; }, std::chrono::seconds(30)))
      << "the installer never ran";
}

TEST_F(LowerClientTest, APackageAlreadyInPlaceIsNotFetchedAgain) {
  fs::create_directories(AppConfigFile::AppDownloadFolder(kTestAppKey));
  std::ofstream(Package(kTestAppKey, "1.1.exe"), std::ios::binary) << kLowerPackage;
  StartCycle();
  NextRequest();
  Answer(UpdateAnswer(UpdateMessage::FORCE_UPDATE, kTestAppKey, "1.1", MD5(kLowerPackage).ToString()));
  EndCycle();
  EXPECT_EQ(UpperReport().find("GET "), std::string::npos);
  EXPECT_EQ(Value("Owner", "IsForceInstall"), "true");
  EXPECT_FALSE(CloudAsked());
}

TEST_F(LowerClientTest, AWrongDigestLeavesNoPackageAndTheCloudIsAsked) {
  Serve(kTestAppKey, "1.1.exe", kLowerPackage);
  StartCycle();
  NextRequest();
  Answer(UpdateAnswer(UpdateMessage::UPDATE, kTestAppKey, "1.1", MD5("其他").ToString()));
  EndCycle();
  EXPECT_FALSE(fs::exists(Package(kTestAppKey, "1.1.exe")));
  EXPECT_TRUE(fs::is_empty(AppConfigFile::AppDownloadFolder(kTestAppKey))) << "no temporary file stays";
  EXPECT_EQ(Value("Owner", "Version"), "");
  EXPECT_TRUE(CloudAsked());
}

TEST_F(LowerClientTest, NoNewerPackageUpThereFallsBackToTheInstalledVersionThenAsksTheCloud) {
  Set("Owner", "Version", "1.1");
  StartCycle();
  NextRequest();
  Answer(UpdateAnswer(UpdateMessage::UPPER_VERSION_NOT_GREATER_APPLICATION, kTestAppKey, "1.0", ""));
  EndCycle();
  EXPECT_EQ(Value("Owner", "Version"), "1.0");
  EXPECT_TRUE(CloudAsked());
}

TEST_F(LowerClientTest, AnAnswerThatCannotBeUsedEndsTheRequestAndTheCloudIsAsked) {
  corvane::test::UpdateCloud::SetServiceSetting("UpperReplySeconds", "1");
  Serve(kTestAppKey, "1.1.exe", kLowerPackage);
  const std::string md5 = MD5(kLowerPackage).ToString();
  UpdateMessage beyondCodes;
  beyondCodes.set_updatecode(UpdateMessage::UPDATE);
  std::string badCode = ProtocolMessage::Serialize(beyondCodes);
  badCode[1] = 9;  // updateCode 9
  const struct {
    const char* name;
    std::string payload;  // empty: no answer at all
  } cases[] = {
      {"no answer", ""},
      {"an answer for another key", UpdateAnswer(UpdateMessage::UPDATE, kLowerFirst, "1.1", md5)},
      {"a file name with a path", UpdateAnswer(UpdateMessage::UPDATE, kTestAppKey, "../../x", md5)},
      {"a code beyond the last", badCode},
      {"no message", "\xff\xff\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartCycle();
    NextRequest();
    if (!c.payload.empty()) Answer(c.payload);
    EndCycle();
    EXPECT_EQ(UpperReport().find("GET "), std::string::npos);
    EXPECT_EQ(Value("Owner", "Version"), "");
    EXPECT_FALSE(fs::exists(AppConfigFile::AppDownloadFolder(kTestAppKey) + "/../x.exe"));
    EXPECT_TRUE(CloudAsked());
  }
}

TEST_F(LowerClientTest, ARefusedLowerApplicationEndsTheExchangeBeforeTheNextIsAsked) {
  Set("Lower", "AppKeys", std::string(kLowerFirst) + "," + kLowerSecond);
  Set(kLowerFirst, "VersionBak", "2.0");
  Set(kLowerSecond, "VersionBak", "3.0");
  fs::create_directories(AppConfigFile::AppDownloadFolder(kTestAppKey));
  std::ofstream(Package(kTestAppKey, "1.1.exe"), std::ios::binary) << kLowerPackage;
  StartCycle();
  NextRequest();
  Answer(UpdateAnswer(UpdateMessage::UPDATE, kTestAppKey, "1.1", MD5(kLowerPackage).ToString()));
  const AppInfo lower = NextRequest();
  EXPECT_EQ(lower.appkey(), kLowerFirst);
  EXPECT_EQ(lower.version(), "2.0");
  Answer(UpdateAnswer(UpdateMessage::UPPER_NOT_PROVIDE_UPDATE_FOR_THIS_APPLICATION, kLowerFirst, "", ""));
  EndCycle();
  EXPECT_EQ(UpperReport().find(corvane::test::Hex(kLowerSecond)), std::string::npos)
      << "the second lower application was asked for";
  EXPECT_TRUE(CloudAsked());
}

}  // namespace
