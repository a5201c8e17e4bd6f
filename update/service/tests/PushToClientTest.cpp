#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/identity/MD5.h"
#include "libs/socket/SocketPackage.h"
#include "platform/ini/IniFile.h"
#include "tests/support/TestRoot.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/cycle/UpdateCycle.h"
#include "update/service/endpoints/UptodateServerBase.h"
#include "update/service/endpoints/UptodateSocketServer.h"
#include "update/service/packages/DownloadThreads.h"
#include "update/service/tests/ServiceTestData.h"

namespace fs = std::filesystem;
using corvane::test::kTestAppKey;
using veskupdate::server::app::AppInfo;
using veskupdate::server::app::UpdateMessage;

namespace {

constexpr char kServedLower[] = "5555555555555555555555555555555555555555";
constexpr char kUnlistedLower[] = "6666666666666666666666666666666666666666";
const std::string kKeptPackage = "#!/bin/sh\n# 下级应用 2.1\n";

// The request logic with its answers kept instead of sent.
class LowerAnswerServer : public UptodateServerBase {
 public:
  using UptodateServerBase::UptodateServerBase;
  bool SendData(const std::string&, const char* data, size_t length, const std::string& command) override {
    answers.push_back(command + " " + std::string(data, length));
    return true;
  }
  std::vector<std::string> answers;
};

std::string LowerRequest(const std::string& lowerKey, const std::string& version, const std::string& upperKey) {
  AppInfo request;
  request.set_appkey(lowerKey);
  request.set_version(version);
  request.set_platform("Windows");
  request.set_upperappkey(upperKey);
  return ProtocolMessage::Serialize(request);
}

class PushToClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(UpdateFolders::ConfigDirectory());
    fs::remove_all(UpdateFolders::DownloadDirectory());
    upperFile_ = AppConfigFile::ConfigFilePath(kTestAppKey);
    fs::remove(upperFile_);
    ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(upperFile_, "AppKey", kTestAppKey));
    ASSERT_TRUE(AppConfigFile::SetIniValue(upperFile_, "Lower", "AppKeys", kServedLower));
    ASSERT_TRUE(AppConfigFile::SetIniValue(upperFile_, kServedLower, "Version", "2.1"));
  }
  // The answer to one request.
  UpdateMessage Ask(const std::string& lowerKey, const std::string& version,
                    const std::string& upperKey = kTestAppKey) {
    server_.answers.clear();
    server_.PushToClient("下级", LowerRequest(lowerKey, version, upperKey), 1000);
    UpdateMessage answer;
    EXPECT_EQ(server_.answers.size(), 1u);
    if (server_.answers.empty()) return answer;
    const std::string prefix = std::string(UpdateCommands::UPDATE_CMD_REP) + " ";
    EXPECT_EQ(server_.answers[0].compare(0, prefix.size(), prefix), 0);
    EXPECT_TRUE(ProtocolMessage::Parse(server_.answers[0].substr(prefix.size()), answer));
    return answer;
  }
  std::vector<std::string> Sections() { return platform::IniFile::ReadSectionNames(upperFile_); }
  void KeepPackage() {
    fs::create_directories(AppConfigFile::AppDownloadFolder(kServedLower));
    std::ofstream(AppConfigFile::AppDownloadFolder(kServedLower) + "/2.1.exe", std::ios::binary) << kKeptPackage;
  }

  DownloadThreads downloads_{&UpdateCycle::DownloadProgram};
  LowerAnswerServer server_{downloads_};
  std::string upperFile_;
};

TEST_F(PushToClientTest, RequestsTheUpperFileDoesNotServeAreRefusedWithoutWriting) {
  const auto sectionsBefore = Sections();
  EXPECT_EQ(Ask(kUnlistedLower, "2.0").updatecode(), UpdateMessage::UPPER_NOT_PROVIDE_UPDATE_FOR_THIS_APPLICATION);
  EXPECT_EQ(Sections(), sectionsBefore) << "no section for a key the file does not list";

  const std::string missingUpper = "7777777777777777777777777777777777777777";
  EXPECT_EQ(Ask(kServedLower, "2.0", missingUpper).updatecode(), UpdateMessage::UPPER_NOT_EXIST);
  EXPECT_FALSE(fs::exists(AppConfigFile::ConfigFilePath(missingUpper))) << "no upper file is made";

  for (const std::string& badKey : {std::string("../../etc/x"), std::string("下级应用"), std::string()}) {
    SCOPED_TRACE(badKey);
    EXPECT_EQ(Ask(badKey, "2.0").updatecode(), UpdateMessage::UPPER_NOT_EXIST);
    EXPECT_EQ(Ask(kServedLower, "2.0", badKey).updatecode(), UpdateMessage::UPPER_NOT_EXIST);
  }
  EXPECT_EQ(Sections(), sectionsBefore);
}

TEST_F(PushToClientTest, TheAnswerFollowsTheKeptVersionAndItsPackage) {
  const UpdateMessage equal = Ask(kServedLower, "2.1");
  EXPECT_EQ(equal.updatecode(), UpdateMessage::UPPER_VERSION_NOT_GREATER_APPLICATION);
  EXPECT_EQ(equal.appkey(), kServedLower);
  EXPECT_EQ(AppConfigFile::GetLowerVersionBak(upperFile_, kServedLower), "2.1");

  EXPECT_EQ(Ask(kServedLower, "2.0").updatecode(), UpdateMessage::DOWNLOAD_FILE_NOT_EXIST);

  KeepPackage();
  const UpdateMessage update = Ask(kServedLower, "2.0");
  EXPECT_EQ(update.updatecode(), UpdateMessage::UPDATE);
  EXPECT_EQ(update.updateversion(), "2.1");
  EXPECT_EQ(update.updatefilename(), "2.1");
  EXPECT_EQ(update.filemd5(), MD5(kKeptPackage).ToString());
  EXPECT_EQ(update.platform(), "Windows");
  EXPECT_EQ(AppConfigFile::GetLowerVersionBak(upperFile_, kServedLower), "2.0");

  ASSERT_TRUE(AppConfigFile::SetIniValue(upperFile_, kServedLower, "IsForceInstall", "TRUE"));
  EXPECT_EQ(Ask(kServedLower, "2.0").updatecode(), UpdateMessage::FORCE_UPDATE);

  ASSERT_TRUE(AppConfigFile::SetIniValue(upperFile_, kServedLower, "Version", ""));
  EXPECT_EQ(Ask(kServedLower, "2.0").updatecode(), UpdateMessage::UPPER_VERSION_EMPTY);
  // A kept version that is no plain name never names a package.
  ASSERT_TRUE(AppConfigFile::SetIniValue(upperFile_, kServedLower, "Version", "../2.1"));
  EXPECT_NE(Ask(kServedLower, "2.0").updatecode(), UpdateMessage::UPDATE);
  ASSERT_TRUE(AppConfigFile::SetIniValue(upperFile_, kServedLower, "Version", "2.1/x"));
  EXPECT_NE(Ask(kServedLower, "2.0").updatecode(), UpdateMessage::UPDATE);
}

// A connection to the endpoint for lower services at a loopback address of this case's own.
class LanConnection {
 public:
  explicit LanConnection(const std::string& address) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(UptodateSocketServer::kDefaultPort);
    ::inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
  }
  ~LanConnection() { ::close(fd_); }
  bool Connected() const { return connected_; }
  bool Send(const std::string& command, const std::string& payload) {
    SocketNamespace::SocketPackage package;
    return package.PackMessage(command, payload.data(), payload.size()) &&
           ::send(fd_, package.Data(), static_cast<size_t>(package.Length()), MSG_NOSIGNAL) == package.Length();
  }
  // What arrives until the service closes the connection or 20 s pass; `closed` tells which.
  std::string Receive(bool& closed) {
    std::string bytes;
    closed = false;
    pollfd wait{fd_, POLLIN, 0};
    while (::poll(&wait, 1, 20000) == 1) {
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        closed = true;
        break;
      }
      bytes.append(chunk, static_cast<size_t>(n));
      if (bytes.size() > 9 && bytes.back() == '\xda') break;
    }
    return bytes;
  }

 private:
  int fd_;
  bool connected_ = false;
};

TEST_F(PushToClientTest, TheEndpointForLowerServicesTakesOnlyTheirRequests) {
  // The port is the product's: an address of 127/8 of this run's own, which no other run binds.
  std::random_device random;
  const std::string address = "127." + std::to_string(1 + random() % 250) + "." + std::to_string(random() % 256) +
                              "." + std::to_string(2 + random() % 250);
  UptodateSocketServer endpoint(downloads_, true);
  endpoint.listenAddress = address;
  endpoint.listenPort = UptodateSocketServer::kDefaultPort;
  endpoint.Init();
  KeepPackage();
  const auto sectionsBefore = Sections();

  const struct {
    const char* name;
    std::string command;
    std::string payload;
  } refused[] = {
      {"an application's request", UpdateCommands::UPDATE_CMD_APP_REQ, "x"},
      {"a confirm", UpdateCommands::UPDATE_CMD_CONFIRM, "x"},
      {"a package over 1 MiB", UpdateCommands::UPDATE_CMD_CLIENT_REQ, std::string(2 << 20, 'x')},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    LanConnection connection(address);
    ASSERT_TRUE(connection.Connected());
    connection.Send(c.command, c.payload);
    bool closed = false;
    EXPECT_EQ(connection.Receive(closed), "");
    EXPECT_TRUE(closed);
  }
  EXPECT_EQ(Sections(), sectionsBefore);

  LanConnection connection(address);
  ASSERT_TRUE(connection.Connected());
  ASSERT_TRUE(connection.Send(UpdateCommands::UPDATE_CMD_CLIENT_REQ, LowerRequest(kServedLower, "2.0", kTestAppKey)));
  bool closed = false;
  const std::string package = connection.Receive(closed);
  SocketNamespace::PackageParts parts;
  ASSERT_TRUE(SocketNamespace::SocketPackage::Split(reinterpret_cast<const uint8_t*>(package.data()), package.size(),
                                                    parts));
  EXPECT_EQ(parts.Command(), UpdateCommands::UPDATE_CMD_REP);
  UpdateMessage answer;
  ASSERT_TRUE(ProtocolMessage::Parse(std::string(reinterpret_cast<const char*>(parts.payload), parts.payloadLength),
                                     answer));
  EXPECT_EQ(answer.updatecode(), UpdateMessage::UPDATE);
  EXPECT_EQ(answer.filemd5(), MD5(kKeptPackage).ToString());
}

}  // namespace
