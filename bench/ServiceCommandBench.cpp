// The elevated service's command port on loopback: the JSON command round trip that the main
// program's packet worker waits for, beside a bare UDP echo measured in the same run, and where a
// burst of byte commands starts to be dropped.

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRun.h"
#include "phone/tests/LoopbackPeer.h"
#include "service/CommandServer.h"

namespace {

constexpr int kBurst = 5000;

void SendTo(int fd, const std::string& datagram, uint16_t port) {
  const sockaddr_in to = loopback::Address(port);
  ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

bool ReceiveWithin(int fd, int waitMs) {
  char buffer[2048];
  return loopback::Readable(fd, waitMs) && ::recv(fd, buffer, sizeof buffer, 0) > 0;
}

// The service's command port with its command thread, on an ephemeral port.
class RunningServer {
 public:
  RunningServer() {
    server_.Listen();
    server_.CreateCommandQueue();
    server_.StartCommandProcessThread();
    loop_ = std::thread([this] { server_.EnqueueCommandPacket(); });
  }
  ~RunningServer() {
    server_.Stop();
    loop_.join();
  }
  CommandServer& server() { return server_; }

 private:
  CommandServer server_{0};
  std::thread loop_;
};

// Echoes every datagram to its sender, as fast as the socket allows.
class EchoPeer {
 public:
  EchoPeer() : fd_(loopback::BindUdp(port_)) {
    thread_ = std::thread([this] {
      char buffer[2048];
      while (running_) {
        if (!loopback::Readable(fd_, 100)) {
          continue;
        }
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t length = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (length > 0) {
          ::sendto(fd_, buffer, static_cast<std::size_t>(length), 0, reinterpret_cast<const sockaddr*>(&from), size);
        }
      }
    });
  }
  ~EchoPeer() {
    running_ = false;
    thread_.join();
    ::close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  uint16_t port_ = 0;
  int fd_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// Times one request and its answer per iteration; p50 and p99 in microseconds.
template <class Exchange>
void RoundTrips(benchmark::State& state, Exchange exchange, double& p50) {
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!exchange()) {
      state.SkipWithError("no answer");
      return;
    }
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  p50 = Percentile(samples, 0.50);
  state.counters["p50_us"] = p50;
  state.counters["p99_us"] = Percentile(samples, 0.99);
}

double g_echoP50 = 0;

void BM_BareUdpEcho(benchmark::State& state) {
  EchoPeer echo;
  uint16_t port = 0;
  const int fd = loopback::BindUdp(port);
  const std::string datagram = "\x01{\"act\":-6,\"hwid\":\"\",\"rport\":" + std::to_string(port) + "}";
  RoundTrips(state, [&] {
    SendTo(fd, datagram, echo.port());
    return ReceiveWithin(fd, 5000);
  }, g_echoP50);
  ::close(fd);
}
BENCHMARK(BM_BareUdpEcho)->UseRealTime();

void BM_JsonCommandRoundTrip(benchmark::State& state) {
  RunningServer running;
  uint16_t port = 0;
  const int fd = loopback::BindUdp(port);
  const std::string datagram = "\x01{\"act\":-6,\"hwid\":\"\",\"rport\":" + std::to_string(port) + "}";
  double p50 = 0;
  RoundTrips(state, [&] {
    SendTo(fd, datagram, running.server().Port());
    return ReceiveWithin(fd, 5000);
  }, p50);
  if (g_echoP50 > 0) {
    state.counters["p50_vs_bare_echo"] = p50 / g_echoP50;
  }
  ::close(fd);
}
BENCHMARK(BM_JsonCommandRoundTrip)->UseRealTime();

// The kernel's drop count of the socket on this loopback port (last column of /proc/net/udp).
uint64_t KernelDrops(uint16_t port) {
  char local[16];
  std::snprintf(local, sizeof local, ":%04X", port);
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, address;
    fields >> slot >> address;
    if (address.size() > 5 && address.compare(address.size() - 5, 5, local) == 0) {
      std::string field;
      uint64_t drops = 0;
      while (fields >> field) {
        drops = std::strtoull(field.c_str(), nullptr, 10);
      }
      return drops;
    }
  }
  return 0;
}

// kBurst byte commands without effect (00 C5) sent back to back, then one command whose answer
// says that everything before it has run. Counts where the datagrams were lost.
void BM_ByteCommandBurst(benchmark::State& state) {
  for (auto _ : state) {
    RunningServer running;
    uint16_t port = 0;
    const int fd = loopback::BindUdp(port);
    const std::string command("\x00\xC5", 2);
    for (int i = 0; i < kBurst; ++i) {
      SendTo(fd, command, running.server().Port());
    }
    const std::string probe = "\x01{\"act\":-6,\"hwid\":\"\",\"rport\":" + std::to_string(port) + "}";
    bool answered = false;
    for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
      SendTo(fd, probe, running.server().Port());
      answered = ReceiveWithin(fd, 200);
    }
    const uint64_t queueDrops = running.server().DroppedDatagrams();
    const uint64_t kernelDrops = KernelDrops(running.server().Port());
    state.counters["burst"] = kBurst;
    state.counters["dropped_by_queue"] = static_cast<double>(queueDrops);
    state.counters["dropped_by_kernel"] = static_cast<double>(kernelDrops);
    state.counters["taken"] = static_cast<double>(kBurst) - static_cast<double>(queueDrops + kernelDrops);
    ::close(fd);
  }
}
BENCHMARK(BM_ByteCommandBurst)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  FLAGS_minloglevel = google::GLOG_ERROR;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
