// The session commands against a phone played on 127.0.0.1 at the product's fixed ports (TCP 7991,
// UDP 7990). As root each case takes a network namespace of its own, so nothing else on the
// machine holds those ports; otherwise the cases run one at a time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <json/json.h>
#include <sys/socket.h>
#include <unistd.h>


#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/client/ClientProtocolHandler.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/tests/LoopbackPeer.h"
#include "phone/tests/TestPackets.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/OwnProcess.h"

namespace {

constexpr uint16_t kPhoneTcpPort = 7991;
constexpr uint16_t kPhoneUdpPort = 7990;

int Bound(int type, uint16_t port) {
  const int fd = ::socket(AF_INET, type, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = loopback::Address(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  if (type == SOCK_STREAM) {
    ::listen(fd, 16);
  }
  return fd;
}

Json::Value ParseJson(const std::vector<uint8_t>& packet) {
  if (packet.empty() || packet[0] != 1) {
    return Json::Value();
  }
  return ZLJsonPacket::Parse(packet.data() + 1, static_cast<int32_t>(packet.size() - 1));
}

class ClientProtocolHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The send service's threads stay in the namespace they were made in.
    CORVANE_CASE_IN_OWN_PROCESS();
    // Before any thread that sends is made: threads made later share the namespace.
    corvane::test::EnterOwnNetwork();
    Singleton<ApplicationSetting>::Instance()->Init();
    Singleton<ApplicationSetting>::Instance()->SetPassword(L"");
    Singleton<NetworkController>::Instance()->StartSendService(1);  // for the asynchronous notices
    tcp_ = Bound(SOCK_STREAM, kPhoneTcpPort);
    udp_ = Bound(SOCK_DGRAM, kPhoneUdpPort);
    ASSERT_GE(tcp_, 0) << "TCP 7991 is taken";
    ASSERT_GE(udp_, 0) << "UDP 7990 is taken";
  }

  void TearDown() override {
    client_->ClientDisConnect(false);
    if (tcp_ >= 0) ::close(tcp_);
    if (udp_ >= 0) ::close(udp_);
  }

  void Send(const std::string& json, uint64_t connection = kTestConnection) {
    const CommandPacket packet = MakePacket(Bytes(json), "127.0.0.1", "127.0.0.1", connection);
    const ZLJsonPacket value(ZLJsonPacket::Parse(packet.Payload(), packet.Length()), packet);
    handler_->HandleJsonPacket(value);
  }

  static std::vector<uint8_t> Bytes(const std::string& json) {
    std::vector<uint8_t> bytes{1};
    bytes.insert(bytes.end(), json.begin(), json.end());
    return bytes;
  }

  // The next message over TCP 7991 (one connection each), without its two length bytes.
  Json::Value NextTcp() {
    const std::vector<uint8_t> frame = loopback::AcceptAndReadAll(tcp_);
    if (frame.size() < 3) {
      return Json::Value();
    }
    return ParseJson(std::vector<uint8_t>(frame.begin() + 2, frame.end()));
  }

  // Heartbeats aside.
  Json::Value NextUdpJson() {
    for (int i = 0; i < 10; ++i) {
      const std::vector<uint8_t> datagram = loopback::ReceiveDatagram(udp_);
      if (datagram.empty()) {
        break;
      }
      if (datagram[0] == 1) {
        return ParseJson(datagram);
      }
    }
    return Json::Value();
  }

  std::string LogIn(const std::string& uid, const std::string& extra = "") {
    Send(R"({"act":1,"cmd":1,"uid":")" + uid + R"(","ver":"2.0","name":"phone")" + extra + "}");
    const Json::Value answer = NextTcp();
    EXPECT_EQ(answer["cmd"], 22);
    return answer["result"].asString();
  }

  ClientProtocolHandler* handler_ = Singleton<ClientProtocolHandler>::Instance();
  ClientController* client_ = Singleton<ClientController>::Instance();
  int tcp_ = -1;
  int udp_ = -1;
};

TEST_F(ClientProtocolHandlerTest, DiscoveryIsAnsweredByDatagram) {
  Send(R"({"act":1,"cmd":0})");
  const Json::Value answer = NextUdpJson();
  EXPECT_EQ(answer["act"], 1);
  EXPECT_EQ(answer["cmd"], 20);
  EXPECT_EQ(answer["need_password"], 0);
  EXPECT_TRUE(answer.isMember("uid") && answer.isMember("name") && answer.isMember("ver"));
}

TEST_F(ClientProtocolHandlerTest, LoginRecordsThePlatformAndRefusesAPhoneWithoutId) {
  const struct {
    std::string uid;
    std::string extra;
    std::string result;
    int platform;
  } cases[] = {
      {"p0", R"(,"platform":0)", "1", 5},  {"p1", R"(,"platform":1)", "1", 3},
      {"p2", R"(,"platform":2)", "1", 2},  {"p3", R"(,"platform":3)", "1", 4},
      {"p4", R"(,"platform":9)", "1", 0},  {"p5", "", "1", 0},
      {"p6", R"(,"platform":"0")", "1", 0}, {"", "", "0", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogIn(c.uid, c.extra), c.result) << c.uid;
    if (c.platform >= 0) {
      EXPECT_EQ(client_->GetClientPlatform(), c.platform) << c.uid;
      EXPECT_EQ(client_->GetClientGuid(), c.uid);
    }
  }
  Send(R"({"act":1,"cmd":1,"uid":7})");
  EXPECT_EQ(NextTcp()["result"], "0");
  EXPECT_EQ(client_->GetClientGuid(), "p6") << "a refused login leaves the connected phone";
}

TEST_F(ClientProtocolHandlerTest, TheSamePhoneAgainIsRefusedOrReplacesItsSessionByTheFlag) {
  ASSERT_EQ(LogIn("phone"), "1");
  const std::string first = client_->GetSessionId();
  EXPECT_EQ(LogIn("phone"), "2");
  EXPECT_EQ(client_->GetSessionId(), first);

  client_->SetRejectDuplicateLogin(false);
  Send(R"({"act":1,"cmd":1,"uid":"phone"})");
  const Json::Value notice = NextTcp();
  EXPECT_EQ(notice["cmd"], 23);
  EXPECT_EQ(notice["code"], 1);
  const Json::Value answer = NextTcp();
  EXPECT_EQ(answer["result"], "1");
  EXPECT_EQ(answer["session"], client_->GetSessionId());
  EXPECT_NE(client_->GetSessionId(), first);
  client_->SetRejectDuplicateLogin(true);
}

TEST_F(ClientProtocolHandlerTest, OnlyTheConnectedPhoneLogsItselfOut) {
  ASSERT_EQ(LogIn("phone"), "1");
  Send(R"({"act":1,"cmd":3,"uid":"another"})");
  EXPECT_TRUE(client_->IsClientConnected());
  const CommandPacket stranger = MakePacket(Bytes(R"({"act":1,"cmd":3,"uid":"phone"})"), "10.0.0.9", "127.0.0.1");
  handler_->HandleJsonPacket(ZLJsonPacket(ZLJsonPacket::Parse(stranger.Payload(), stranger.Length()), stranger));
  EXPECT_TRUE(client_->IsClientConnected()) << "another address logged the phone out";
  Send(R"({"act":1,"cmd":3,"uid":"phone"})");
  EXPECT_FALSE(client_->IsClientConnected());
}

TEST_F(ClientProtocolHandlerTest, LockStateAndItsNotices) {
  ASSERT_EQ(LogIn("phone"), "1");
  Send(R"({"act":1,"cmd":5})");
  EXPECT_EQ(NextTcp()["value"], false);
  handler_->OnSessionLockChanged(true);
  EXPECT_EQ(NextTcp()["cmd"], 25);
  Send(R"({"act":1,"cmd":5})");
  EXPECT_EQ(NextTcp()["value"], true);
  handler_->OnSessionLockChanged(false);
  EXPECT_EQ(NextTcp()["cmd"], 26);
}

// Anyone may write the phone's address on a datagram: what changes a session comes over TCP only.
TEST_F(ClientProtocolHandlerTest, SessionCommandsInADatagramAreDropped) {
  std::vector<bool> closeButton;
  handler_->SetCloseButtonSwitch([&closeButton](bool shown) { closeButton.push_back(shown); });
  Send(R"({"act":1,"cmd":1,"uid":"phone","ver":"2.0","name":"phone"})", CommandPacket::kDatagram);
  EXPECT_FALSE(client_->IsClientConnected()) << "a datagram logged a phone in";
  ASSERT_EQ(LogIn("phone"), "1");
  const std::string session = client_->GetSessionId();
  Send(R"({"act":1,"cmd":6,"enable":false})", CommandPacket::kDatagram);
  EXPECT_TRUE(closeButton.empty()) << "a datagram set the heartbeat time";
  Send(R"({"act":1,"cmd":3,"uid":"phone"})", CommandPacket::kDatagram);
  EXPECT_TRUE(client_->IsClientConnected()) << "a datagram logged the phone out";
  Send(R"({"act":1,"cmd":1,"uid":"other","ver":"2.0","name":"other"})", CommandPacket::kDatagram);
  EXPECT_EQ(client_->GetClientGuid(), "phone") << "a datagram replaced the session";
  EXPECT_EQ(client_->GetSessionId(), session);
  // Over TCP the phone's own commands still work.
  Send(R"({"act":1,"cmd":6,"enable":false})");
  EXPECT_EQ(closeButton, std::vector<bool>{true});
  Send(R"({"act":1,"cmd":6,"enable":true})");
  Send(R"({"act":1,"cmd":3,"uid":"phone"})");
  EXPECT_FALSE(client_->IsClientConnected());
  handler_->SetCloseButtonSwitch(nullptr);
}

// The phone's address is not enough to learn the password: a phone that left keeps its session for
// a while, and its address may go to another device meanwhile.
TEST_F(ClientProtocolHandlerTest, OnlyTheConnectionThatLoggedInLearnsThePassword) {
  Singleton<ApplicationSetting>::Instance()->SetPassword(L"Abc123");
  constexpr uint64_t kLogin = 7;
  Send(R"({"act":1,"cmd":1,"uid":"phone","password":"Abc123"})", kLogin);
  ASSERT_EQ(NextTcp()["result"], "1");
  const struct {
    const char* name;
    uint64_t connection;
    bool told;
  } cases[] = {
      {"the login's connection", kLogin, true},
      {"another connection from the phone's address", kLogin + 1, false},
      {"a datagram from the phone's address", CommandPacket::kDatagram, false},
  };
  for (const auto& c : cases) {
    Send(R"({"act":1,"cmd":4})", c.connection);
    const Json::Value info = NextTcp();
    EXPECT_EQ(info["cmd"], 24) << c.name;
    EXPECT_EQ(info["need_password"], 1) << c.name;
    EXPECT_EQ(info.isMember("password"), c.told) << c.name;
  }
  // A new session from another connection: the old one is told no more.
  client_->SetRejectDuplicateLogin(false);
  Send(R"({"act":1,"cmd":1,"uid":"phone","password":"Abc123"})", kLogin + 2);
  EXPECT_EQ(NextTcp()["code"], 1);  // the notice to the session replaced
  ASSERT_EQ(NextTcp()["result"], "1");
  client_->SetRejectDuplicateLogin(true);
  Send(R"({"act":1,"cmd":4})", kLogin);
  EXPECT_FALSE(NextTcp().isMember("password")) << "the connection of an ended session";
  Send(R"({"act":1,"cmd":4})", kLogin + 2);
  EXPECT_EQ(NextTcp()["password"], "Abc123");
}

TEST_F(ClientProtocolHandlerTest, InformationCarriesThePasswordOnlyToTheLoggedInPhone) {
  Send(R"({"act":1,"cmd":4})");
  Json::Value info = NextTcp();
  EXPECT_EQ(info["need_password"], 0);
  EXPECT_FALSE(info.isMember("password"));
  Singleton<ApplicationSetting>::Instance()->SetPassword(L"Pass 1");
  Send(R"({"act":1,"cmd":4})");
  info = NextTcp();
  EXPECT_EQ(info["need_password"], 1);
  EXPECT_FALSE(info.isMember("password")) << "the password went to a sender that is not logged in";
  EXPECT_EQ(LogIn("phone", R"(,"password":"pass 1")"), "0");
  EXPECT_EQ(LogIn("phone", R"(,"password":"Pass 1")"), "1");
  Send(R"({"act":1,"cmd":4})");
  info = NextTcp();
  EXPECT_EQ(info["need_password"], 1);
  EXPECT_EQ(info["password"], "Pass 1");
}

TEST_F(ClientProtocolHandlerTest, KickTellsThePhoneItsSessionEnded) {
  ASSERT_EQ(LogIn("phone"), "1");
  const std::string session = client_->GetSessionId();
  EXPECT_TRUE(client_->KickClient());
  const Json::Value notice = NextTcp();
  EXPECT_EQ(notice["cmd"], 23);
  EXPECT_EQ(notice["code"], 2);
  EXPECT_EQ(notice["session"], session);
  EXPECT_FALSE(client_->IsClientConnected());
}

}  // namespace
