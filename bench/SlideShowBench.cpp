// The cost of the phone's "next slide" (act 4 cmd 3) on loopback (127.0.0.1):
//  - NextSlideCommand: the command framed on TCP, through the command server, queue, worker and
//    dispatcher to the slide-show processor, which moves the fake presentation application's show
//    through its library worker and answers on a new connection to the phone's listener, until the
//    answer is read;
//  - NextSlideDirect: the library's NextSlide on the same deck, called directly.
// Prints both p50/p99 and the ratio of the command to the direct call.
#include <benchmark/benchmark.h>
#include <glog/logging.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "bench/BenchRun.h"
#include "libs/slidara/Slidara.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/queue/PacketWorkerPool.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/tests/LoopbackPeer.h"
#include "platform/automation/fake/FakePresentationApp.h"
#include "presenter/ZLPresenterActionProcessor.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSlides = 100000;

struct Percentiles {
  double p50 = 0;
  double p99 = 0;
};

Percentiles Summarise(std::vector<double>& samples) {
  Percentiles result;
  if (samples.empty()) return result;
  std::sort(samples.begin(), samples.end());
  result.p50 = samples[samples.size() / 2];
  result.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  return result;
}

Percentiles g_command;
Percentiles g_direct;

// The logged-in phone at 127.0.0.1, listening on a port of its own instead of 7991.
class LoopbackPhone : public PhoneLink {
 public:
  explicit LoopbackPhone(uint16_t port) : port_(port) {}
  Ipv4Address ClientIp() const override { return Ipv4Address(INADDR_LOOPBACK); }
  Ipv4Address LocalIp() const override { return Ipv4Address(INADDR_LOOPBACK); }
  bool IsClientConnected() const override { return true; }
  bool SendJson(Ipv4Address d, const std::string& j, Ipv4Address l) override {
    return sender_.SendTcpJsonCommand(d, port_, j, l) == 0;
  }
  bool AsyncSendJson(Ipv4Address d, const std::string& j, Ipv4Address l) override { return SendJson(d, j, l); }
  bool SendUdpBytes(Ipv4Address, const uint8_t*, uint16_t, Ipv4Address) override { return true; }
  void UpdateLastBeat() override {}
  void ReplyNotConnected(Ipv4Address, Ipv4Address) override {}

 private:
  NetworkController sender_;
  uint16_t port_;
};

platform::automation::FakeDeck Deck() {
  platform::automation::FakeDeck deck;
  deck.slideCount = kSlides;
  deck.endingSlide = kSlides;
  return deck;
}

std::vector<uint8_t> Frame(const std::string& text) {
  std::vector<uint8_t> frame{static_cast<uint8_t>((text.size() + 3) >> 8), static_cast<uint8_t>(text.size() + 3), 1};
  frame.insert(frame.end(), text.begin(), text.end());
  return frame;
}

void NextSlideCommand(benchmark::State& state) {
  platform::automation::FakePresentationApp app;
  app.OpenDeck(Deck());
  uint16_t phonePort = 0;
  const int listener = loopback::ListenTcp(phonePort, 64);
  LoopbackPhone phone(phonePort);
  ZLPresenterActionProcessor* processor = ZLPresenterActionProcessor::Instance();
  PhoneFeatureRegistry registry(phone);
  registry.Register(*processor, 0);
  ZLProtocolHandler handler(registry);
  ReceivedPacketQueue queue;
  PacketWorkerPool workers([&](const CommandPacket& p) { handler.ProcessPacket(p); });
  workers.Start(&queue, 1);
  ClientTcpCommandServer server;
  server.Init(&queue, 1, boost::asio::ip::address_v4::loopback(), 0);
  const int connection = loopback::ConnectTcp(server.LocalPort());
  loopback::SendAll(connection, Frame(R"({"act":4,"cmd":0,"startpage":1})"));
  loopback::AcceptAndReadAll(listener);  // the answer to the start
  loopback::AcceptAndReadAll(listener);  // the size message
  const std::vector<uint8_t> command = Frame(R"({"act":4,"cmd":3,"seq":1})");
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    loopback::SendAll(connection, command);
    const std::vector<uint8_t> answer = loopback::AcceptAndReadAll(listener);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    if (answer.empty()) {
      state.SkipWithError("answer missing");
      break;
    }
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count() * 1e6);
  }
  // Stopping ends the event threads, which would otherwise report to this phone after it is gone.
  loopback::SendAll(connection, Frame(R"({"act":4,"cmd":1})"));
  loopback::AcceptAndReadAll(listener);
  g_command = Summarise(samples);
  state.counters["p50_us"] = g_command.p50;
  state.counters["p99_us"] = g_command.p99;
  ::close(connection);
  ::close(listener);
}
BENCHMARK(NextSlideCommand)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void NextSlideDirect(benchmark::State& state) {
  platform::automation::FakePresentationApp app;
  app.OpenDeck(Deck());
  InitializeOle(1);
  SlidaraContext* context = CreateContext();
  StartSlideShow(context, 1);
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(NextSlide(context));
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count() * 1e6);
  }
  g_direct = Summarise(samples);
  state.counters["p50_us"] = g_direct.p50;
  state.counters["p99_us"] = g_direct.p99;
  StopSlideShow(context);
  DestoryContext(context);
}
BENCHMARK(NextSlideDirect)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  RunBenchmarksLoggingTo("corvane-slide-show-bench", argc, argv);
  if (g_direct.p50 > 0 && g_direct.p99 > 0) {
    std::printf("cmd 3 / direct NextSlide: p50 %.1fx, p99 %.1fx\n", g_command.p50 / g_direct.p50,
                g_command.p99 / g_direct.p99);
  }
  return 0;
}
