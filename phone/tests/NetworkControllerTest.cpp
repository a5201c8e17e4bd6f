#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/notify/Singleton.h"
#include "phone/features/filetransfer/FileServer.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/packet/DatagramScope.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/link/server/ClientUdpCommandServer.h"
#include "phone/tests/LoopbackPeer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/OwnProcess.h"

using corvane::test::LogCapture;

namespace {

constexpr Ipv4Address kSendLoopback(0x7F000001);  // 127.0.0.1

std::vector<uint8_t> Frame(uint8_t type, const std::string& text) {
  std::vector<uint8_t> frame{static_cast<uint8_t>((text.size() + 3) >> 8), static_cast<uint8_t>(text.size() + 3), type};
  frame.insert(frame.end(), text.begin(), text.end());
  return frame;
}

class NetworkControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    listener_ = loopback::ListenTcp(tcpPort_);
    udp_ = loopback::BindUdp(udpPort_);
  }
  void TearDown() override {
    ::close(listener_);
    ::close(udp_);
  }

  NetworkController controller_;
  int listener_ = -1;
  int udp_ = -1;
  uint16_t tcpPort_ = 0;
  uint16_t udpPort_ = 0;
};

TEST_F(NetworkControllerTest, JsonTextGoesOutAsOneLengthFramedConnection) {
  const std::string json = R"({"k":"0123456789ab"})";
  ASSERT_EQ(json.size(), 20u);
  ASSERT_TRUE(controller_.SendTcpJsonCommand(kSendLoopback, tcpPort_, json, kSendLoopback));
  const std::vector<uint8_t> received = loopback::AcceptAndReadAll(listener_);
  ASSERT_EQ(received.size(), 23u);
  EXPECT_EQ(received, Frame(0x01, json));
  EXPECT_EQ(received[0], 0x00);
  EXPECT_EQ(received[1], 0x17);
}

// Accepts one connection and reads it to its end; the address it came from.
Ipv4Address AcceptedFrom(int listener, std::vector<uint8_t>& bytes) {
  if (!loopback::Readable(listener)) {
    return Ipv4Address();
  }
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  const int fd = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &size);
  uint8_t buffer[256];
  for (ssize_t n = 0; loopback::Readable(fd) && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return Ipv4Address(ntohl(peer.sin_addr.s_addr));
}

TEST_F(NetworkControllerTest, EachMessageLeavesFromTheLocalAddressItWasGiven) {
  // The socket made ready after one message must not carry the next from another address.
  const Ipv4Address second(0x7F000002);  // 127.0.0.2, also this machine's
  const std::vector<Ipv4Address> locals = {kSendLoopback, second, second, kSendLoopback, kSendLoopback};
  for (std::size_t i = 0; i < locals.size(); ++i) {
    const std::string json = "{\"n\":" + std::to_string(i) + "}";
    ASSERT_TRUE(controller_.SendTcpJsonCommand(kSendLoopback, tcpPort_, json, locals[i])) << i;
    std::vector<uint8_t> received;
    EXPECT_EQ(AcceptedFrom(listener_, received), locals[i]) << i;
    EXPECT_EQ(received, Frame(0x01, json)) << i;
  }
}

TEST_F(NetworkControllerTest, TheLargestPayloadFitsAndALargerOneIsRefusedWhole) {
  const std::string largest(65532, 'a');
  ASSERT_TRUE(controller_.SendTcpJsonCommand(kSendLoopback, tcpPort_, largest, Ipv4Address()));
  const std::vector<uint8_t> received = loopback::AcceptAndReadAll(listener_);
  ASSERT_EQ(received.size(), 65535u);
  EXPECT_EQ(received[0], 0xFF);
  EXPECT_EQ(received[1], 0xFF);

  EXPECT_FALSE(controller_.SendTcpJsonCommand(kSendLoopback, tcpPort_, largest + "a", Ipv4Address()));
  EXPECT_FALSE(controller_.AsynSendTcpJsonCommand(kSendLoopback, tcpPort_, largest + "a", Ipv4Address()));
  EXPECT_FALSE(loopback::Readable(listener_, 200)) << "nothing may be sent, not even a cut frame";
}

TEST_F(NetworkControllerTest, SendsFailWithoutTrafficOnBadAddresses) {
  struct Case {
    const char* name;
    Ipv4Address destination;
    Ipv4Address local;
  };
  const std::vector<Case> cases = {
      {"no destination (no phone logged in)", Ipv4Address(), Ipv4Address()},
      {"no destination, from this machine", Ipv4Address(), kSendLoopback},
      {"local not an address of this machine", kSendLoopback, Ipv4Address::Parse("192.0.2.1").value()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(controller_.SendTcpJsonCommand(c.destination, tcpPort_, "{}", c.local)) << c.name;
    EXPECT_FALSE(controller_.SendUdpJsonCommand(c.destination, udpPort_, "{}", c.local)) << c.name;
  }
  EXPECT_FALSE(loopback::Readable(listener_, 100));
  EXPECT_TRUE(loopback::ReceiveDatagram(udp_, 100).empty());
}

// The index of the first line that contains `text`, or the number of lines when none does.
std::size_t LineWith(const std::vector<std::string>& lines, const std::string& text) {
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find(text) == std::string::npos) {
    ++i;
  }
  return i;
}

TEST_F(NetworkControllerTest, AClosedPortFailsTheSynchronousSendAndTheSendLineComesFirst) {
  ::close(listener_);
  listener_ = -1;
  LogCapture log;
  EXPECT_FALSE(controller_.SendTcpJsonCommand(kSendLoopback, tcpPort_, "{}", kSendLoopback));
  const std::vector<std::string> lines = log.Lines();
  const std::size_t send = LineWith(lines, "Send Tcp Json Command:{}");
  const std::size_t refused = LineWith(lines, "connect to 127.0.0.1:" + std::to_string(tcpPort_) + " failed: Connection refused");
  ASSERT_LT(refused, lines.size());
  EXPECT_LT(send, refused);
  EXPECT_EQ(LineWith(std::vector<std::string>(lines.begin() + static_cast<long>(send) + 1, lines.end()),
                     "Send Tcp Json Command"),
            lines.size() - send - 1)
      << "logged once";
}

// A listener whose accept queue is full: it drops further connection requests, like a phone gone
// from the network.
class JammedListener {
 public:
  JammedListener() : listener_(loopback::ListenTcp(port_, 0)) {
    for (int i = 0; i < 8; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      const sockaddr_in address = loopback::Address(port_);
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
      fillers_.push_back(fd);
    }
  }
  ~JammedListener() {
    for (int fd : fillers_) {
      ::close(fd);
    }
    ::close(listener_);
  }
  JammedListener(const JammedListener&) = delete;
  JammedListener& operator=(const JammedListener&) = delete;

  uint16_t Port() const { return port_; }

 private:
  uint16_t port_ = 0;
  const int listener_;
  std::vector<int> fillers_;
};

TEST_F(NetworkControllerTest, AConnectThatHangsIsGivenUpWithinTheBound) {
  const JammedListener jammed;
  const auto start = std::chrono::steady_clock::now();
  LogCapture log;
  EXPECT_FALSE(controller_.SendTcpJsonCommand(kSendLoopback, jammed.Port(), "{}", Ipv4Address()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  const std::vector<std::string> lines = log.Lines();
  const std::size_t failed = LineWith(lines, "connect to 127.0.0.1:" + std::to_string(jammed.Port()) + " failed");
  ASSERT_LT(failed, lines.size());
  EXPECT_LT(LineWith(lines, "Send Tcp Json Command:{}"), failed);
}

// Connections from this process to the port that are still waiting for their connect.
int PendingConnects(uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  int count = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    const std::size_t colon = remote.find(':');
    if (colon != std::string::npos && std::stoul(remote.substr(colon + 1), nullptr, 16) == port && state == "02") {
      ++count;
    }
  }
  return count;
}

TEST_F(NetworkControllerTest, AnAsynchronousConnectThatHangsGivesUpItsSocket) {
  const JammedListener jammed;
  const uint16_t port = jammed.Port();
  controller_.StartSendService(1);
  const int before = PendingConnects(port);
  ASSERT_TRUE(controller_.AsynSendTcpJsonCommand(kSendLoopback, port, "{}", kSendLoopback));
  EXPECT_EQ(PendingConnects(port), before + 1);
  // The kernel alone would retry the connect for about two minutes.
  for (int i = 0; i < 600 && PendingConnects(port) > before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(PendingConnects(port), before) << "the send still holds its socket";
}

// Anyone may write the phone's address on a datagram: while a datagram's command is carried out,
// the connections it may open are bounded per second; while the phone's TCP commands are, not.
TEST_F(NetworkControllerTest, ADatagramsCommandsOpenABoundedNumberOfConnectionsASecond) {
  uint16_t port = 0;
  const int listener = loopback::ListenTcp(port, 256);
  const int tries = 3 * NetworkController::kDatagramConnectionsPerSecond;
  int sent = 0;
  const auto start = std::chrono::steady_clock::now();
  {
    const DatagramScope scope;
    for (int i = 0; i < tries; ++i) {
      sent += controller_.SendTcpJsonCommand(kSendLoopback, port, "{}", Ipv4Address()) ? 1 : 0;
    }
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(sent, NetworkController::kDatagramConnectionsPerSecond);
  // One second's share in every second begun.
  EXPECT_LE(sent, NetworkController::kDatagramConnectionsPerSecond * (seconds.count() + 2));
  for (int i = 0; i < tries; ++i) {
    EXPECT_TRUE(controller_.SendTcpJsonCommand(kSendLoopback, port, "{}", Ipv4Address())) << i;
  }
  ::close(listener);
}

TEST_F(NetworkControllerTest, UdpCommandsAreTheTypeByteThenTheBytes) {
  const uint8_t heartbeat = 0x00;
  ASSERT_TRUE(controller_.SendUdpByteCommand(kSendLoopback, udpPort_, &heartbeat, 1, kSendLoopback));
  EXPECT_EQ(loopback::ReceiveDatagram(udp_), (std::vector<uint8_t>{0x00, 0x00}));
  ASSERT_TRUE(controller_.SendUdpJsonCommand(kSendLoopback, udpPort_, "{}", Ipv4Address()));
  EXPECT_EQ(loopback::ReceiveDatagram(udp_), (std::vector<uint8_t>{0x01, '{', '}'}));
}

TEST_F(NetworkControllerTest, AsynchronousSendArrivesWithinTheSameSession) {
  controller_.StartSendService(1);
  Singleton<ClientController>::Instance()->NewSessionId();
  ASSERT_TRUE(controller_.AsynSendTcpJsonCommand(kSendLoopback, tcpPort_, "{}", kSendLoopback));
  EXPECT_EQ(loopback::AcceptAndReadAll(listener_), Frame(0x01, "{}"));
}

TEST_F(NetworkControllerTest, AsynchronousSendOfAnEndedSessionIsThrownAway) {
  ClientController* client = Singleton<ClientController>::Instance();
  client->NewSessionId();
  LogCapture log;
  // No send thread yet: the connect cannot complete before the session has changed.
  ASSERT_TRUE(
      controller_.AsynSendTcpJsonCommand(kSendLoopback, tcpPort_, R"({"password":"hunter2"})", kSendLoopback));
  client->NewSessionId();
  controller_.StartSendService(1);
  EXPECT_TRUE(loopback::AcceptAndReadAll(listener_).empty());
  EXPECT_TRUE(log.Contains("Throw away expired tcp data"));
  EXPECT_FALSE(log.Contains("hunter2"));
}

TEST_F(NetworkControllerTest, SendLogsHidePasswords) {
  LogCapture log;
  const std::string login = R"({"act":1,"cmd":24,"password":"hunter2"})";
  controller_.SendUdpJsonCommand(kSendLoopback, udpPort_, login, Ipv4Address());
  controller_.SendTcpJsonCommand(kSendLoopback, tcpPort_, login, Ipv4Address());
  EXPECT_TRUE(log.Contains("Send Udp Json Command:"));
  EXPECT_TRUE(log.Contains("Send Tcp Json Command:"));
  EXPECT_FALSE(log.Contains("hunter2"));
}

// A port another program holds at start-up: Init stops there and names it; called again once the
// port is free, it goes on from there, and every server listens.
TEST(NetworkControllerListenTest, AHeldPortIsNamedAndListenedOnOnceItIsFree) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "the product's fixed ports need a network of the case's own (root)";
  }
  CORVANE_CASE_IN_OWN_PROCESS();
  ASSERT_TRUE(corvane::test::EnterOwnNetwork());
  struct Held {
    const char* name;
    uint16_t port;
    int type;
  };
  const Held cases[] = {
      {"phone commands", ClientTcpCommandServer::kPort, SOCK_STREAM},
      {"phone datagrams", ClientUdpCommandServer::kPort, SOCK_DGRAM},
      {"file transfers", FileServer::kPort, SOCK_STREAM},
  };
  for (const Held& held : cases) {
    SCOPED_TRACE(held.name);
    FileServer fileServer;
    NetworkController controller;
    controller.AttachFileServer([&fileServer] { return fileServer.Init(1); }, FileServer::kPort);
    const int other = ::socket(AF_INET, held.type, 0);
    const int on = 1;
    ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback::Address(held.port);
    ASSERT_EQ(::bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    if (held.type == SOCK_STREAM) {
      ASSERT_EQ(::listen(other, 1), 0);
    }
    EXPECT_FALSE(controller.Init(1));
    EXPECT_EQ(controller.UnopenedPort(), held.port);
    EXPECT_FALSE(controller.Init(1)) << "tried again while still held";
    ::close(other);
    EXPECT_TRUE(controller.Init(1));
    EXPECT_EQ(controller.UnopenedPort(), 0);
    EXPECT_TRUE(controller.Init(1)) << "a call once all listen changes nothing";
    for (const uint16_t port : {ClientTcpCommandServer::kPort, FileServer::kPort}) {
      const int fd = loopback::ConnectTcp(port);
      EXPECT_GE(fd, 0) << port << " does not listen";
      ::close(fd);
    }
    const int datagrams = ::socket(AF_INET, SOCK_DGRAM, 0);
    address = loopback::Address(ClientUdpCommandServer::kPort);
    EXPECT_NE(::bind(datagrams, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << "nothing took the datagram port";
    ::close(datagrams);
  }
}

TEST(SessionIdTest, EachSessionIdIsANewCanonicalUuid) {
  ClientController client;
  const std::string first = client.NewSessionId();
  ASSERT_EQ(first.size(), 36u);
  EXPECT_EQ(first[8], '-');
  EXPECT_EQ(client.GetSessionId(), first);
  EXPECT_NE(client.NewSessionId(), first);
}

}  // namespace
