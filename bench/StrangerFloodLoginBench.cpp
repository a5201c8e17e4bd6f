// The teacher's login while a stranger floods the phone link, beside the same login on a quiet
// link, in one run; prints the ratio of the two. The three take turns (20 quiet logins, 20 during
// the text flood, 3 during the command flood, ten times), so that all see the same load; each has
// a PC side of its own for the whole run, where the text flood starts and ends with its turn:
//  - quiet: the login frame (act 1 cmd 1) from 127.0.0.2 through the command server, queue,
//    worker and dispatcher to a login handler that answers act 1 cmd 22 on a new connection to
//    127.0.0.2:7991, until the answer is read.
//  - command_flood: the same login right after a stranger at 127.0.0.3 has sent 3 refused TCP
//    commands and 30 junk datagrams. Each refusal makes the PC send the product's "log in first"
//    notice to 127.0.0.3:7991, a port whose queue is full, so that a connect there cannot finish.
//  - text_flood: the same login while the stranger writes 43 KB texts, each an array of numbers
//    that costs a parser dearly, on one connection as fast as the PC takes them.
// The PC side sorts packets into the received-packet queue's lanes as the program does.
// Binds port 7991 on 127.0.0.2 and 127.0.0.3: run it where that port is free (for instance in
// `unshare --net` with lo up).
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "bench/BenchRun.h"
#include "core/notify/Singleton.h"
#include "phone/link/client/ClientProtocolHandler.h"
#include "phone/link/dispatch/PhoneFeature.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/link/queue/PacketWorkerPool.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/link/server/ClientUdpCommandServer.h"
#include "phone/tests/LoopbackPeer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTeacher[] = "127.0.0.2";
constexpr char kStranger[] = "127.0.0.3";
constexpr int kAnswerWaitMs = 300000;

std::vector<uint8_t> Frame(const std::string& text) {
  std::vector<uint8_t> frame(text.size() + 3);
  frame[0] = static_cast<uint8_t>((text.size() + 3) >> 8);
  frame[1] = static_cast<uint8_t>(text.size() + 3);
  frame[2] = 1;
  std::copy(text.begin(), text.end(), frame.begin() + 3);
  return frame;
}

sockaddr_in At(const char* ip, uint16_t port) {
  sockaddr_in address = loopback::Address(port);
  ::inet_pton(AF_INET, ip, &address.sin_addr);
  return address;
}

int ListenAt(const char* ip, uint16_t port, int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = At(ip, port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int ConnectFrom(const char* source, const char* ip, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in from = At(source, 0);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from);
  const sockaddr_in to = At(ip, port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The answer on a new connection to the teacher's listener; false when none came.
bool AwaitAnswer(int listener) {
  if (!loopback::Readable(listener, kAnswerWaitMs)) {
    return false;
  }
  const int fd = ::accept(listener, nullptr, nullptr);
  uint8_t buffer[4096];
  std::size_t got = 0;
  while (loopback::Readable(fd, kAnswerWaitMs)) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got > 3;
}

double Median(std::vector<double> samples) {
  if (samples.empty()) {
    return 0;
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// Nobody is ever logged in: the teacher's login passes as logins pass from anyone, everything else
// gets the product's refusal notice.
class NobodyLoggedIn : public PhoneLink {
 public:
  Ipv4Address ClientIp() const override { return Ipv4Address(); }
  Ipv4Address LocalIp() const override { return Ipv4Address(); }
  bool IsClientConnected() const override { return false; }
  bool SendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) override {
    return Singleton<NetworkController>::Instance()->SendTcpJsonCommand(destination, ClientTcpCommandServer::kPort,
                                                                       json, local);
  }
  bool AsyncSendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) override {
    return SendJson(destination, json, local);
  }
  bool SendUdpBytes(Ipv4Address, const uint8_t*, uint16_t, Ipv4Address) override { return true; }
  void UpdateLastBeat() override {}
  void ReplyNotConnected(Ipv4Address peer, Ipv4Address local) override {
    Singleton<ClientProtocolHandler>::Instance()->ReplyNotConnected(peer, local);
  }
};

// A login handler that answers at once.
class InstantLogin : public PhoneFeature {
 public:
  const char* Name() const override { return "instant login"; }
  Claims Takes() const override { return {{{1, {}}}, {}}; }
  void OnJsonCommand(const ZLJsonPacket& p) override {
    if (p.GetCmd() == 1) {
      Phone().SendJson(p.GetPeerIp(), R"({"act":1,"cmd":22,"result":"1"})", p.GetLocalIp());
    }
  }
};

// The PC side: both command servers, the queue and its worker, and the dispatcher.
class PcSide {
 public:
  PcSide() : registry_(link_), handler_(registry_), workers_([this](const CommandPacket& p) { handler_.ProcessPacket(p); }) {
    registry_.Register(login_, 0);
    queue_.SortBy([this](const ReceivedPacket& entry) { return handler_.Sort(entry); });
    workers_.Start(&queue_, 1);
    tcp_.Init(&queue_, 1, boost::asio::ip::address_v4::loopback(), 0);
    udp_.Init(&queue_, 1, boost::asio::ip::address_v4::loopback(), 0);
  }
  ~PcSide() { workers_.Stop(); }

  uint16_t TcpPort() const { return tcp_.LocalPort(); }
  uint16_t UdpPort() const { return udp_.LocalPort(); }
  std::size_t Queued() { return queue_.Size(); }

 private:
  NobodyLoggedIn link_;
  InstantLogin login_;
  PhoneFeatureRegistry registry_;
  ZLProtocolHandler handler_;
  ReceivedPacketQueue queue_;
  PacketWorkerPool workers_;
  ClientTcpCommandServer tcp_;
  ClientUdpCommandServer udp_;
};

constexpr int kTurns = 10;
constexpr int kFloodCommands = 3;

double g_quietMedianUs = 0;
double g_floodMedianUs = 0;
double g_textFloodMedianUs = 0;

// The stranger writing long texts on one connection from its own thread, for as long as it lives.
class TextFlood {
 public:
  explicit TextFlood(uint16_t port) : connection_(ConnectFrom(kStranger, "127.0.0.1", port)) {
    std::string text = R"({"act":4,"cmd":3,"pad":[0)";
    while (text.size() < 43000) {
      text += ",0";
    }
    text += "]}";
    const std::vector<uint8_t> frame = Frame(text);
    thread_ = std::thread([this, frame] {
      while (!stop_ && connection_ >= 0 && ::send(connection_, frame.data(), frame.size(), MSG_NOSIGNAL) > 0) {
      }
    });
  }
  ~TextFlood() {
    stop_ = true;
    // Frees a send that waits for a PC which no longer reads.
    ::shutdown(connection_, SHUT_RDWR);
    thread_.join();
    ::close(connection_);
  }

 private:
  const int connection_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One stranger burst: `commands` refused commands on one connection and ten junk datagrams each.
void Flood(const PcSide& pc, int commands, std::mt19937& random) {
  const int connection = ConnectFrom(kStranger, "127.0.0.1", pc.TcpPort());
  for (int i = 0; i < commands; ++i) {
    loopback::SendAll(connection, Frame(R"({"act":4,"cmd":3})"));
  }
  const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
  const sockaddr_in from = At(kStranger, 0);
  ::bind(udp, reinterpret_cast<const sockaddr*>(&from), sizeof from);
  const sockaddr_in to = At("127.0.0.1", pc.UdpPort());
  std::vector<uint8_t> junk(600);
  for (int i = 0; i < 10 * commands; ++i) {
    for (uint8_t& byte : junk) {
      byte = static_cast<uint8_t>(random());
    }
    ::sendto(udp, junk.data(), junk.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  ::close(udp);
  ::close(connection);
}

// One of the three: its PC side, the teacher's connection to it and its login times.
struct LoginPath {
  PcSide pc;
  const int teacher = ConnectFrom(kTeacher, "127.0.0.1", pc.TcpPort());
  std::vector<double> samples;

  ~LoginPath() { ::close(teacher); }
};

// The teacher's login on `path`, answered on `answers`, in microseconds; negative without an answer.
double TimeLogin(LoginPath& path, int answers) {
  static const std::vector<uint8_t> login =
      Frame(R"({"act":1,"cmd":1,"uid":"teacher","ver":"1","name":"T","platform":0})");
  const auto start = Clock::now();
  loopback::SendAll(path.teacher, login);
  if (!AwaitAnswer(answers)) {
    return -1;
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// `logins` timed logins on `path`, each after a burst of `floodCommands` refused commands (if
// any), during a text flood if `textFlood`; false when one got no answer.
bool LoginTurn(LoginPath& path, int answers, int logins, int floodCommands, bool textFlood, std::mt19937& random) {
  std::unique_ptr<TextFlood> texts = textFlood ? std::make_unique<TextFlood>(path.pc.TcpPort()) : nullptr;
  for (int i = 0; i < logins; ++i) {
    if (floodCommands > 0) {
      Flood(path.pc, floodCommands, random);
    }
    const double microseconds = TimeLogin(path, answers);
    if (microseconds < 0) {
      return false;
    }
    path.samples.push_back(microseconds);
  }
  texts.reset();
  // The texts still queued would be parsed during the next turn.
  for (int i = 0; i < 5000 && path.pc.Queued() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void LoginQuietAndDuringFloodsByTurns(benchmark::State& state) {
  const int answers = ListenAt(kTeacher, ClientTcpCommandServer::kPort, 64);
  // The stranger's port: a queue of one, taken, so that further connects there never finish.
  const int blackhole = ListenAt(kStranger, ClientTcpCommandServer::kPort, 0);
  const int filler = blackhole < 0 ? -1 : ConnectFrom(kStranger, kStranger, ClientTcpCommandServer::kPort);
  if (answers < 0 || blackhole < 0) {
    state.SkipWithError("port 7991 on 127.0.0.2 or 127.0.0.3 is taken");
    return;
  }
  {
    LoginPath quiet;
    LoginPath textFlood;
    LoginPath flood;
    std::mt19937 random(7);
    // A first login on each, untimed: the connection's first command finds every path cold.
    bool answered = TimeLogin(quiet, answers) >= 0 && TimeLogin(textFlood, answers) >= 0 &&
                    TimeLogin(flood, answers) >= 0;
    for (auto _ : state) {
      answered = answered && LoginTurn(quiet, answers, 20, 0, false, random) &&
                 LoginTurn(textFlood, answers, 20, 0, true, random) &&
                 LoginTurn(flood, answers, kFloodCommands, kFloodCommands, false, random);
      if (!answered) {
        state.SkipWithError("no login answer");
        break;
      }
    }
    g_quietMedianUs = Median(quiet.samples);
    g_textFloodMedianUs = Median(textFlood.samples);
    g_floodMedianUs = Median(flood.samples);
  }
  state.counters["quiet_p50_us"] = g_quietMedianUs;
  state.counters["command_flood_p50_us"] = g_floodMedianUs;
  state.counters["text_flood_p50_us"] = g_textFloodMedianUs;
  ::close(filler);
  ::close(blackhole);
  ::close(answers);
}
BENCHMARK(LoginQuietAndDuringFloodsByTurns)->Iterations(kTurns)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RunBenchmarksLoggingTo("stranger_flood_bench_logs", argc, argv);
  const struct {
    const char* flood;
    double medianUs;
  } floods[] = {{"refused commands", g_floodMedianUs}, {"long texts", g_textFloodMedianUs}};
  for (const auto& flood : floods) {
    if (g_quietMedianUs > 0 && flood.medianUs > 0) {
      std::printf("teacher's login during a stranger's flood of %s / on a quiet link: p50 %.0f us / %.0f us = %.1fx\n",
                  flood.flood, flood.medianUs, g_quietMedianUs, flood.medianUs / g_quietMedianUs);
    }
  }
  return 0;
}
