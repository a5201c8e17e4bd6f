// The elevated service's command socket: the JSON command round trip that the main program's
// packet worker waits for, beside a bare AF_UNIX datagram echo measured in the same run, and where
// a burst of byte commands starts to be dropped.

#include <benchmark/benchmark.h>
#include <glog/logging.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRun.h"
#include "bench/RunningCommandServer.h"
#include "platform/net/LocalDatagram.h"

namespace {

constexpr int kBurst = 5000;

bool Readable(int fd, int waitMs) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, waitMs) == 1;
}

bool ReceiveOne(platform::LocalDatagram& socket, int waitMs) {
  uint8_t buffer[2048];
  platform::LocalDatagram::Sender from;
  return Readable(socket.Fd(), waitMs) && socket.Receive(buffer, sizeof buffer, from, 0) > 0;
}

// A client socket at an address of the kernel's choosing.
class Client {
 public:
  Client() { socket_.Bind(std::string()); }
  bool Send(const std::string& datagram, const std::string& path, int flags = 0) {
    return socket_.SendTo(datagram.data(), datagram.size(), path, flags);
  }
  bool ReceiveWithin(int waitMs) { return ReceiveOne(socket_, waitMs); }

 private:
  platform::LocalDatagram socket_;
};

// Echoes every datagram to its sender, as fast as the socket allows.
class EchoPeer {
 public:
  EchoPeer() {
    socket_.Bind(path_);
    thread_ = std::thread([this] {
      uint8_t buffer[2048];
      while (running_) {
        if (!Readable(socket_.Fd(), 100)) {
          continue;
        }
        platform::LocalDatagram::Sender from;
        const ssize_t length = socket_.Receive(buffer, sizeof buffer, from, 0);
        if (length > 0) {
          socket_.SendTo(buffer, static_cast<std::size_t>(length), from.address, 0);
        }
      }
    });
  }
  ~EchoPeer() {
    running_ = false;
    thread_.join();
  }
  const std::string& path() const { return path_; }

 private:
  const std::string path_ = RunningCommandServer::SocketPath("echo.sock");
  platform::LocalDatagram socket_;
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
const std::string kProbe = "\x01{\"act\":-6,\"hwid\":\"\"}";

void BM_BareDatagramEcho(benchmark::State& state) {
  EchoPeer echo;
  Client client;
  RoundTrips(state, [&] { return client.Send(kProbe, echo.path()) && client.ReceiveWithin(5000); }, g_echoP50);
}
BENCHMARK(BM_BareDatagramEcho)->UseRealTime();

void BM_JsonCommandRoundTrip(benchmark::State& state) {
  RunningCommandServer running;
  Client client;
  double p50 = 0;
  RoundTrips(state, [&] { return client.Send(kProbe, running.server().Path()) && client.ReceiveWithin(5000); },
             p50);
  if (g_echoP50 > 0) {
    state.counters["p50_vs_bare_echo"] = p50 / g_echoP50;
  }
}
BENCHMARK(BM_JsonCommandRoundTrip)->UseRealTime();

// kBurst byte commands without effect (00 C5) sent back to back without waiting, then one command
// whose answer says that everything before it has run. Counts where the datagrams were lost: a
// full socket refuses a send at once, a full command queue drops what the loop took.
void BM_ByteCommandBurst(benchmark::State& state) {
  for (auto _ : state) {
    RunningCommandServer running;
    Client client;
    const std::string command("\x00\xC5", 2);
    uint64_t refused = 0;
    for (int i = 0; i < kBurst; ++i) {
      refused += client.Send(command, running.server().Path(), MSG_DONTWAIT) ? 0 : 1;
    }
    bool answered = false;
    for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
      answered = client.Send(kProbe, running.server().Path()) && client.ReceiveWithin(200);
    }
    const uint64_t queueDrops = running.server().DroppedDatagrams();
    state.counters["burst"] = kBurst;
    state.counters["dropped_by_queue"] = static_cast<double>(queueDrops);
    state.counters["refused_by_kernel"] = static_cast<double>(refused);
    state.counters["taken"] = static_cast<double>(kBurst) - static_cast<double>(queueDrops + refused);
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
