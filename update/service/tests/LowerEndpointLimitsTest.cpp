#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/socket/SocketPackage.h"
#include "tests/support/DescriptorExhaustion.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ResidentMemory.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/cycle/UpdateCycle.h"
#include "update/service/endpoints/UptodateSocketServer.h"
#include "update/service/packages/DownloadThreads.h"
#include "update/service/tests/UpdateCloud.h"

namespace {

double ProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A lower service's connection, or a stranger's, from a loopback address of its own (any of 127/8).
class LanPeer {
 public:
  explicit LanPeer(const std::string& from) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
  }
  ~LanPeer() { ::close(fd_); }
  bool Connect(int port) {
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
  }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // True once the endpoint has closed the connection; waits at most `waitMs` for it.
  bool Closed(int waitMs = 0) {
    pollfd wait{fd_, POLLIN, 0};
    if (::poll(&wait, 1, waitMs) != 1) return false;
    char byte;
    return ::recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
  }
  // The command of the endpoint's answer, "" when it closed the connection or 20 s passed.
  std::string AnswerCommand() {
    std::string bytes;
    pollfd wait{fd_, POLLIN, 0};
    while (::poll(&wait, 1, 20000) == 1) {
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      bytes.append(chunk, static_cast<size_t>(n));
      SocketNamespace::PackageParts parts;
      if (SocketNamespace::SocketPackage::Split(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), parts)) {
        return parts.Command();
      }
    }
    return "";
  }

 private:
  int fd_;
};

std::string LowerRequestPackage() {
  veskupdate::server::app::AppInfo request;
  request.set_appkey("5555555555555555555555555555555555555555");
  request.set_version("1.0");
  request.set_upperappkey("6666666666666666666666666666666666666666");
  const std::string payload = ProtocolMessage::Serialize(request);
  SocketNamespace::SocketPackage package;
  package.PackMessage(UpdateCommands::UPDATE_CMD_CLIENT_REQ, payload.data(), payload.size());
  return std::string(reinterpret_cast<const char*>(package.Data()), static_cast<size_t>(package.Length()));
}

// The head of a package of `bodyLength` bytes and the first `sent` bytes of its body.
std::string StartOfPackage(uint32_t bodyLength, size_t sent) {
  std::string bytes = {'\xad', static_cast<char>(bodyLength >> 24), static_cast<char>(bodyLength >> 16),
                       static_cast<char>(bodyLength >> 8), static_cast<char>(bodyLength), 0, 0, 0, 0};
  return bytes + std::string(sent, 'b');
}

std::string Address(int n) { return "127.77." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250); }

class LowerEndpointLimitsTest : public ::testing::Test {
 protected:
  void Start(unsigned packageSeconds = UptodateSocketServer::kLowerPackageSeconds) {
    for (int attempt = 0; attempt < 5 && !Listening(); ++attempt) {
      endpoint_ = std::make_unique<UptodateSocketServer>(downloads_, true, EndpointLimits(), &lanes_);
      endpoint_->listenAddress = "127.0.0.1";
      endpoint_->listenPort = corvane::test::FreeLoopbackPort();
      endpoint_->lowerPackageSeconds = packageSeconds;
      endpoint_->Init();
    }
    ASSERT_TRUE(Listening());
  }
  bool Listening() {
    if (!endpoint_) return false;
    LanPeer probe("127.0.0.1");
    return probe.Connect(endpoint_->listenPort) && probe.Send(LowerRequestPackage()) &&
           probe.AnswerCommand() == UpdateCommands::UPDATE_CMD_REP;
  }
  int Port() const { return endpoint_->listenPort; }
  // As the service does: the requests first, they answer through the endpoint.
  void TearDown() override {
    lanes_.Stop();
    endpoint_.reset();
  }

  DownloadThreads downloads_{&UpdateCycle::DownloadProgram};
  RequestWorkers lanes_;
  std::unique_ptr<UptodateSocketServer> endpoint_;
};

// Many peers, each announcing a package of nearly 1 MiB and sending part of it: only as many
// connections are kept as the limits allow, and each holds about what it sent, not what it announced.
TEST_F(LowerEndpointLimitsTest, ConnectionsAreCappedAndHoldWhatArrivedNotWhatIsAnnounced) {
  Start();
  const size_t before = corvane::test::ResidentBytes();
  const int peers = UptodateSocketServer::kLowerConnections + 72;
  const std::string partial = StartOfPackage((1 << 20) - 100, 16 * 1024);
  std::vector<std::unique_ptr<LanPeer>> held;
  for (int i = 0; i < peers; ++i) {
    held.push_back(std::make_unique<LanPeer>(Address(i)));
    ASSERT_TRUE(held.back()->Connect(Port()));
    held.back()->Send(partial);
  }
  std::vector<std::unique_ptr<LanPeer>> sameAddress;
  for (int i = 0; i <= UptodateSocketServer::kLowerConnectionsPerAddress; ++i) {
    sameAddress.push_back(std::make_unique<LanPeer>(Address(peers)));
    ASSERT_TRUE(sameAddress.back()->Connect(Port()));
  }
  const auto open = [](std::vector<std::unique_ptr<LanPeer>>& connections) {
    return std::count_if(connections.begin(), connections.end(), [](auto& peer) { return !peer->Closed(); });
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (open(held) + open(sameAddress) > UptodateSocketServer::kLowerConnections &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(open(held) + open(sameAddress), UptodateSocketServer::kLowerConnections);
  EXPECT_LE(open(sameAddress), UptodateSocketServer::kLowerConnectionsPerAddress);
  // Announced: about kLowerConnections MiB; sent: 16 KiB each.
  EXPECT_LT(corvane::test::ResidentBytes(), before + (size_t{48} << 20));
}

// Forty addresses hold every place the endpoint keeps: the lower service the administrator named
// still gets its own and is answered.
TEST_F(LowerEndpointLimitsTest, TheNamedLowerServiceIsServedWhateverOtherAddressesHold) {
  const std::string genuine = "127.77.200.1";
  corvane::test::UpdateCloud::SetServiceSetting("LowerPeers", "10.0.0.300, " + genuine);
  Start();
  std::vector<std::unique_ptr<LanPeer>> held;
  for (int i = 0; i < 40; ++i) {
    for (int n = 0; n < UptodateSocketServer::kLowerConnectionsPerAddress; ++n) {
      held.push_back(std::make_unique<LanPeer>(Address(i)));
      ASSERT_TRUE(held.back()->Connect(Port()));
    }
  }
  const auto open = [&held] {
    return std::count_if(held.begin(), held.end(), [](auto& peer) { return !peer->Closed(); });
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (open() > UptodateSocketServer::kLowerConnections && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(open(), UptodateSocketServer::kLowerConnections);
  LanPeer stranger(Address(41));
  ASSERT_TRUE(stranger.Connect(Port()));
  EXPECT_TRUE(stranger.Send(LowerRequestPackage()));
  EXPECT_EQ(stranger.AnswerCommand(), "") << "every other place is taken";
  LanPeer lower(genuine);
  ASSERT_TRUE(lower.Connect(Port()));
  ASSERT_TRUE(lower.Send(LowerRequestPackage()));
  EXPECT_EQ(lower.AnswerCommand(), UpdateCommands::UPDATE_CMD_REP);
}

// The bytes this process has read so far, from /proc/self/io.
uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") {
      return value;
    }
  }
  return 0;
}

// The named lower service asks for its 64 MiB package while 31 other addresses keep asking on all
// their places: it is answered, the package is read once for all the requests, and requests that
// repeat what the record holds do not rewrite it.
TEST_F(LowerEndpointLimitsTest, ANamedLowerIsAnsweredBesideStrangersAndThePackageIsReadOnce) {
  const std::string genuine = "127.77.200.1";
  corvane::test::UpdateCloud::SetServiceSetting("LowerPeers", genuine);
  const std::string upperKey(40, '6');
  const std::string lowerKey(40, '5');
  const std::string record = AppConfigFile::ConfigFilePath(upperKey);
  ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(record, "AppKey", upperKey));
  ASSERT_TRUE(AppConfigFile::SetIniValue(record, "Lower", "AppKeys", lowerKey));
  ASSERT_TRUE(AppConfigFile::SetIniValue(record, lowerKey, "Version", "2.0"));
  ASSERT_TRUE(AppConfigFile::SetIniValue(record, lowerKey, "VersionBak", "1.0"));
  const std::string folder = AppConfigFile::AppDownloadFolder(lowerKey);
  std::filesystem::create_directories(folder);
  const uint64_t size = uint64_t{64} << 20;
  {
    std::ofstream package(folder + "/2.0.exe", std::ios::binary);
    package.seekp(static_cast<std::streamoff>(size - 1));
    package.put('\0');
  }
  Start();
  struct stat before {};
  ASSERT_EQ(::stat(record.c_str(), &before), 0);
  const uint64_t readBefore = BytesRead();
  std::vector<std::unique_ptr<LanPeer>> strangers;
  const std::string request = LowerRequestPackage();
  for (int i = 0; i < 31; ++i) {
    for (int n = 0; n < UptodateSocketServer::kLowerConnectionsPerAddress; ++n) {
      strangers.push_back(std::make_unique<LanPeer>(Address(i)));
      ASSERT_TRUE(strangers.back()->Connect(Port()));
      strangers.back()->Send(request);
    }
  }
  for (int i = 0; i < 5; ++i) {
    LanPeer lower(genuine);
    ASSERT_TRUE(lower.Connect(Port()));
    ASSERT_TRUE(lower.Send(request));
    EXPECT_EQ(lower.AnswerCommand(), UpdateCommands::UPDATE_CMD_REP) << "request " << i;
  }
  for (auto& stranger : strangers) {
    stranger->AnswerCommand();
  }
  EXPECT_LT(BytesRead() - readBefore, 2 * size) << "the package was read for more than one request";
  struct stat after {};
  ASSERT_EQ(::stat(record.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "a request rewrote the record";
  EXPECT_EQ(after.st_ino, before.st_ino) << "a request rewrote the record";
  std::filesystem::remove_all(folder);
  std::filesystem::remove(record);
}

// A peer that sends a byte now and then is never idle, yet has to finish its package in time.
TEST_F(LowerEndpointLimitsTest, APackageTrickledByteByByteIsClosedAtTheTimeLimit) {
  Start(1);
  LanPeer trickle(Address(1));
  ASSERT_TRUE(trickle.Connect(Port()));
  const std::string package = LowerRequestPackage();
  size_t sent = 0;
  while (sent + 1 < package.size() && !trickle.Closed(200)) {
    trickle.Send(package.substr(sent++, 1));
  }
  EXPECT_TRUE(trickle.Closed(20000));
  EXPECT_LT(sent + 1, package.size()) << "the whole package went in before the limit";
  EXPECT_TRUE(Listening());
}

// Idle connections take every descriptor: the endpoint waits between accepts instead of spinning,
// logs the failures about once a second, and serves again once descriptors are free.
TEST_F(LowerEndpointLimitsTest, RunningOutOfDescriptorsBacksOffAndRecovers) {
  Start();
  // The start's probe ran on a request thread, which is to have ended before the descriptors run
  // out: the sanitizer checks the type of a thread that ends through a pipe, which it then could
  // not open, and takes the thread for an object of no type.
  lanes_.WaitIdle();
  corvane::test::LogCapture log;
  const auto failures = [&log] {
    const auto lines = log.Lines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.find("accept failed") != std::string::npos; });
  };
  std::vector<std::unique_ptr<LanPeer>> flood;
  for (int i = 0; i < 40; ++i) flood.push_back(std::make_unique<LanPeer>(Address(i)));
  {
    // The peers' own sockets are made before; connecting them takes no descriptor of this process.
    corvane::test::DescriptorExhaustion exhaustion(512);
    for (auto& peer : flood) peer->Connect(Port());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (failures() == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(failures(), 0);
    const auto start = std::chrono::steady_clock::now();
    const double processorBefore = ProcessorSeconds();
    const long linesBefore = failures();
    while (failures() < linesBefore + 3 && std::chrono::steady_clock::now() < start + std::chrono::seconds(20)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(failures(), linesBefore + 3) << "failures stopped being logged";
    EXPECT_LE(failures() - linesBefore, elapsed + 1) << "more than a line a second";
    EXPECT_LT(ProcessorSeconds() - processorBefore, elapsed / 2) << "the endpoint spins";
  }
  EXPECT_FALSE(log.Contains("listen succeed")) << "the endpoint listened anew";
  EXPECT_TRUE(Listening());
}

}  // namespace

namespace {

// Requests any address may send as fast as it likes cost the log a few lines a second, however many
// come: thousands of them from 20 addresses, each answered, leave a log of some lines.
TEST_F(LowerEndpointLimitsTest, AFloodOfLowerRequestsWritesAFewLinesASecond) {
  const std::string upperKey(40, '6');
  const std::string lowerKey(40, '5');
  const std::string record = AppConfigFile::ConfigFilePath(upperKey);
  ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(record, "AppKey", upperKey));
  ASSERT_TRUE(AppConfigFile::SetIniValue(record, "Lower", "AppKeys", lowerKey));
  ASSERT_TRUE(AppConfigFile::SetIniValue(record, lowerKey, "Version", "2.0"));
  Start();
  corvane::test::LogCapture log;
  const auto started = std::chrono::steady_clock::now();
  const std::string request = LowerRequestPackage();
  int answered = 0;
  for (int address = 0; address < 20; ++address) {
    LanPeer peer(Address(address));
    ASSERT_TRUE(peer.Connect(Port()));
    for (int n = 0; n < 100; ++n) {
      answered += peer.Send(request) && peer.AnswerCommand() == UpdateCommands::UPDATE_CMD_REP ? 1 : 0;
    }
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  EXPECT_EQ(answered, 2000);
  std::size_t bytes = 0;
  for (const std::string& line : log.Lines()) {
    bytes += line.size();
  }
  EXPECT_LT(bytes, (static_cast<std::size_t>(seconds.count()) + 1) * 10 * 300) << log.Lines().size() << " lines";
  std::filesystem::remove(record);
}

}  // namespace
