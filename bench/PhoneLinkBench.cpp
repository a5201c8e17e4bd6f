// The phone link's costs on loopback (127.0.0.1):
//  - CommandRoundTrip: a JSON command framed on TCP, through the server, queue, worker and
//    dispatcher, answered by a handler through NetworkController::SendTcpJsonCommand (a new
//    connection to the phone's listener, as the product answers), until the answer is read;
//    beside its anchor, the same shape without the product's code: a reader thread with blocking
//    reads, a queue (mutex and condition variable), a worker thread that answers on a new blocking
//    connection to the phone's listener (the two take turns, command by command);
//  - BareTcpEcho: the same 20-byte frame echoed on one open TCP connection, the floor of the link;
//  - Dispatch: ZLProtocolHandler::ProcessPacket with no-op handlers, and the same through the
//    received-packet queue and its worker.
// Receive lines are logged to a file as in the product. Prints the round trip / echo ratios, then
// the round trip / same-shape ratio last.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "bench/BenchRun.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/link/queue/PacketWorkerPool.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/tests/LoopbackPeer.h"
#include "phone/tests/SilentPhone.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kCommand = R"({"act":15,"cmd":1})";  // 18 bytes + type byte + length = 21
const std::string kAnswer = R"({"k":"0123456789ab"})";  // 20 bytes

std::vector<uint8_t> Frame(const std::string& text) {
  std::vector<uint8_t> frame{static_cast<uint8_t>((text.size() + 3) >> 8), static_cast<uint8_t>(text.size() + 3), 1};
  frame.insert(frame.end(), text.begin(), text.end());
  return frame;
}

bool ReadExactly(int fd, std::size_t count) {
  std::vector<uint8_t> buffer(count);
  std::size_t got = 0;
  while (got < count) {
    if (!loopback::Readable(fd)) {
      return false;
    }
    const ssize_t n = ::recv(fd, buffer.data() + got, count - got, 0);
    if (n <= 0) {
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

Percentiles g_roundTrip;
Percentiles g_sameShape;
Percentiles g_echo;

// Answers act 15 at the phone's listener port.
class Answering : public PhoneFeature {
 public:
  Answering(NetworkController& sender, uint16_t phonePort) : sender_(sender), phonePort_(phonePort) {}
  const char* Name() const override { return "answering"; }
  Claims Takes() const override { return {{{15, {}}}, {}}; }
  void OnJsonCommand(const ZLJsonPacket& p) override {
    sender_.SendTcpJsonCommand(p.GetPeerIp(), phonePort_, kAnswer, p.GetLocalIp());
  }

 private:
  NetworkController& sender_;
  const uint16_t phonePort_;
};

// The PC side: command server, queue, worker and dispatcher; the feature answers the phone's
// listener port from 127.0.0.1.
class PcSide {
 public:
  explicit PcSide(uint16_t phonePort)
      : answering_(sender_, phonePort),
        registry_(phone_),
        handler_(registry_),
        workers_([this](const CommandPacket& p) { handler_.ProcessPacket(p); }) {
    registry_.Register(answering_, 0);
    workers_.Start(&queue_, 1);
    server_.Init(&queue_, 1, boost::asio::ip::address_v4::loopback(), 0);
  }
  uint16_t Port() const { return server_.LocalPort(); }

 private:
  NetworkController sender_;
  Answering answering_;
  SilentPhone phone_{"127.0.0.1"};
  PhoneFeatureRegistry registry_;
  ZLProtocolHandler handler_;
  ReceivedPacketQueue queue_;
  PacketWorkerPool workers_;
  ClientTcpCommandServer server_;
};

// The anchor's PC: what the link does for one command, in plain threads and blocking calls.
class SameShapePc {
 public:
  explicit SameShapePc(uint16_t phonePort) : phonePort_(phonePort), listener_(loopback::ListenTcp(port_)) {
    reader_ = std::thread([this] { Read(); });
    worker_ = std::thread([this] { Work(); });
  }
  ~SameShapePc() {
    reader_.join();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    worker_.join();
    ::close(listener_);
  }
  uint16_t Port() const { return port_; }

 private:
  // Splits the connection's bytes into frames and queues each packet, until the phone closes.
  void Read() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    std::vector<uint8_t> pending;
    uint8_t buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        break;
      }
      pending.insert(pending.end(), buffer, buffer + n);
      std::size_t used = 0;
      while (pending.size() - used >= 2) {
        const std::size_t length = static_cast<std::size_t>(pending[used] << 8 | pending[used + 1]);
        if (length < 3 || pending.size() - used < length) {
          break;
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          packets_.emplace_back(pending.begin() + static_cast<long>(used) + 2,
                                pending.begin() + static_cast<long>(used + length));
        }
        changed_.notify_one();
        used += length;
      }
      pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
    }
    ::close(fd);
  }

  // Answers each packet on a new connection to the phone's listener.
  void Work() {
    const std::vector<uint8_t> answer = Frame(kAnswer);
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopped_ || !packets_.empty(); });
      if (packets_.empty()) {
        return;
      }
      packets_.pop_front();
      lock.unlock();
      const int fd = loopback::ConnectTcp(phonePort_);
      loopback::SendAll(fd, answer);
      ::close(fd);
    }
  }

  const uint16_t phonePort_;
  uint16_t port_ = 0;
  const int listener_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> packets_;
  bool stopped_ = false;
  std::thread reader_;
  std::thread worker_;
};

// Sends the command on `connection` and reads the answer on the phone's listener: the time taken
// in microseconds, or a negative value when no answer came.
double RoundTrip(int connection, int listener, const std::vector<uint8_t>& command) {
  const auto start = Clock::now();
  loopback::SendAll(connection, command);
  const std::vector<uint8_t> answer = loopback::AcceptAndReadAll(listener);
  const std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
  return answer.size() == kAnswer.size() + 3 ? elapsed.count() : -1;
}

// Each iteration sends one command through the link and one through its anchor, so that both
// see the same load on a shared machine; the iteration's time is the link's.
void CommandRoundTrip(benchmark::State& state) {
  uint16_t phonePort = 0;
  uint16_t anchorPhonePort = 0;
  const int listener = loopback::ListenTcp(phonePort, 64);
  const int anchorListener = loopback::ListenTcp(anchorPhonePort, 64);
  {
    PcSide pc(phonePort);
    SameShapePc anchor(anchorPhonePort);
    const int connection = loopback::ConnectTcp(pc.Port());
    const int anchorConnection = loopback::ConnectTcp(anchor.Port());
    const std::vector<uint8_t> command = Frame(kCommand);
    std::vector<double> samples;
    std::vector<double> anchorSamples;
    for (auto _ : state) {
      const double anchorUs = RoundTrip(anchorConnection, anchorListener, command);
      const double us = RoundTrip(connection, listener, command);
      if (us < 0 || anchorUs < 0) {
        state.SkipWithError("answer missing");
        break;
      }
      state.SetIterationTime(us / 1e6);
      samples.push_back(us);
      anchorSamples.push_back(anchorUs);
    }
    g_roundTrip = ReportMicroseconds(state, samples);
    g_sameShape = {Percentile(anchorSamples, 0.5), Percentile(anchorSamples, 0.99)};
    state.counters["anchor_p50_us"] = g_sameShape.p50;
    state.counters["anchor_p99_us"] = g_sameShape.p99;
    ::close(connection);
    ::close(anchorConnection);
  }
  ::close(anchorListener);
  ::close(listener);
}
BENCHMARK(CommandRoundTrip)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BareTcpEcho(benchmark::State& state) {
  uint16_t port = 0;
  const int listener = loopback::ListenTcp(port);
  std::thread echo([listener] {
    const int fd = ::accept(listener, nullptr, nullptr);
    uint8_t buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        break;
      }
      loopback::SendAll(fd, std::vector<uint8_t>(buffer, buffer + n));
    }
    ::close(fd);
  });
  const int connection = loopback::ConnectTcp(port);
  const std::vector<uint8_t> frame = Frame(kAnswer);
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    loopback::SendAll(connection, frame);
    if (!ReadExactly(connection, frame.size())) {
      state.SkipWithError("echo missing");
      break;
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count() * 1e6);
  }
  g_echo = ReportMicroseconds(state, samples);
  ::close(connection);
  echo.join();
  ::close(listener);
}
BENCHMARK(BareTcpEcho)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// A dispatcher whose one feature takes every command and does nothing with it.
class NoOpDispatch {
 public:
  NoOpDispatch() { registry_.Register(feature_, 0); }
  ZLProtocolHandler& Handler() { return handler_; }

 private:
  SilentPhone phone_;
  EveryCommand feature_;
  PhoneFeatureRegistry registry_{phone_};
  ZLProtocolHandler handler_{registry_};
};

CommandPacket Packet(const std::vector<uint8_t>& bytes) {
  CommandPacket packet(bytes.data(), static_cast<int32_t>(bytes.size()));
  packet.SetPeerIp(Ipv4Address::Parse("10.0.0.2").value());
  packet.SetLocalIp(Ipv4Address::Parse("10.0.0.1").value());
  return packet;
}

void DispatchJson(benchmark::State& state) {
  NoOpDispatch dispatch;
  ZLProtocolHandler& handler = dispatch.Handler();
  const std::string text = R"({"act":4,"cmd":3,"seq":12})";
  std::vector<uint8_t> bytes{1};
  bytes.insert(bytes.end(), text.begin(), text.end());
  for (auto _ : state) {
    benchmark::DoNotOptimize(handler.ProcessPacket(Packet(bytes)));
  }
  state.counters["packets_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DispatchJson);

void DispatchBytes(benchmark::State& state) {
  NoOpDispatch dispatch;
  ZLProtocolHandler& handler = dispatch.Handler();
  const std::vector<uint8_t> bytes{0, 0xC1, 0, 1, 0, 2, 0, 3};
  for (auto _ : state) {
    benchmark::DoNotOptimize(handler.ProcessPacket(Packet(bytes)));
  }
  state.counters["packets_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DispatchBytes);

// Through the queue and its worker: the servers' side of dispatch.
void DispatchThroughQueue(benchmark::State& state) {
  NoOpDispatch dispatch;
  ZLProtocolHandler& handler = dispatch.Handler();
  std::mutex mutex;
  std::condition_variable done;
  std::atomic<int64_t> handled{0};
  ReceivedPacketQueue queue;
  PacketWorkerPool workers([&](const CommandPacket& p) {
    handler.ProcessPacket(p);
    if (++handled % 1000 == 0) {
      std::lock_guard<std::mutex> lock(mutex);
      done.notify_all();
    }
  });
  workers.Start(&queue, 1);
  const std::string text = R"({"act":4,"cmd":3,"seq":12})";
  int64_t pushed = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      ReceivedPacket entry;
      entry.peerIp = Ipv4Address::Parse("10.0.0.2").value();
      entry.localIp = Ipv4Address::Parse("10.0.0.1").value();
      entry.connection = 1;  // the phone's commands over TCP
      entry.data.reset(new uint8_t[text.size() + 1]);
      entry.data[0] = 1;
      std::copy(text.begin(), text.end(), entry.data.get() + 1);
      entry.length = static_cast<int32_t>(text.size() + 1);
      queue.Push(std::move(entry));
    }
    pushed += 1000;
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return handled >= pushed; });
  }
  workers.Stop();
  state.counters["packets_per_s"] = benchmark::Counter(static_cast<double>(pushed), benchmark::Counter::kIsRate);
}
BENCHMARK(DispatchThroughQueue)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RunBenchmarksLoggingTo("phone_link_bench_logs", argc, argv);
  if (g_echo.p50 > 0 && g_echo.p99 > 0) {
    std::printf("command round trip / bare TCP echo: p50 %.1f us / %.1f us = %.1fx, p99 %.1f us / %.1f us = %.1fx\n",
                g_roundTrip.p50, g_echo.p50, g_roundTrip.p50 / g_echo.p50, g_roundTrip.p99, g_echo.p99,
                g_roundTrip.p99 / g_echo.p99);
  }
  if (g_sameShape.p50 > 0 && g_sameShape.p99 > 0) {
    std::printf("command round trip / same shape (reader thread, queue, worker, new connection): p50 %.1f us / %.1f us = "
                "%.2fx, p99 %.1f us / %.1f us = %.2fx\n",
                g_roundTrip.p50, g_sameShape.p50, g_roundTrip.p50 / g_sameShape.p50, g_roundTrip.p99, g_sameShape.p99,
                g_roundTrip.p99 / g_sameShape.p99);
  }
  return 0;
}
