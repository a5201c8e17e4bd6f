// Request/reply latency and frame rate of SimpleService on loopback, beside a bare Boost.Asio
// client that sends the same frames to the same echo peer.

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <boost/asio.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/net/LocalFrame.h"
#include "core/net/SimpleService.h"
#include "core/notify/CountDownLatch.h"
#include "core/notify/NotifyEvent.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

const std::string kBody =
    R"({"act":6,"cmd":1,"data":{"page":12,"total":40,"title":"Lesson 3: fractions"}})";
constexpr int kBatch = 64;

// Echoes every frame back on its own I/O thread.
class EchoPeer {
 public:
  EchoPeer() : acceptor_(context_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    Accept();
    thread_ = std::thread([this] { context_.run(); });
  }
  ~EchoPeer() {
    context_.stop();
    thread_.join();
  }
  std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

 private:
  struct Connection : std::enable_shared_from_this<Connection> {
    explicit Connection(tcp::socket s) : socket(std::move(s)) {}
    void ReadHead() {
      asio::async_read(socket, asio::buffer(frame.data(), 4),
                       [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                         if (!error) {
                           self->ReadBody();
                         }
                       });
    }
    void ReadBody() {
      const auto length =
          LocalFrame::ReadUint32(reinterpret_cast<const unsigned char*>(frame.data()));
      frame.resize(4 + length);
      asio::async_read(socket, asio::buffer(frame.data() + 4, length),
                       [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                         if (!error) {
                           self->Echo();
                         }
                       });
    }
    void Echo() {
      asio::async_write(socket, asio::buffer(frame),
                        [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                          if (!error) {
                            self->frame.resize(4);
                            self->ReadHead();
                          }
                        });
    }
    tcp::socket socket;
    std::vector<char> frame = std::vector<char>(4);
  };

  void Accept() {
    acceptor_.async_accept([this](boost::system::error_code error, tcp::socket socket) {
      if (!error) {
        socket.set_option(tcp::no_delay(true));
        std::make_shared<Connection>(std::move(socket))->ReadHead();
      }
      Accept();
    });
  }

  asio::io_context context_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

class EchoClient : public SimpleService {
 public:
  explicit EchoClient(std::uint16_t port) : SimpleService(port) { Start(1); }
  ~EchoClient() override { Stop(); }

  std::shared_ptr<CountDownLatch> batch;

 protected:
  void OnReceive(int id, const std::string& payload) override {
    Waiters waiters;
    TakeReplyWaiters(id, waiters);
    for (const auto& waiter : waiters) {
      waiter->SetData(payload);
      waiter->Notify();
    }
    if (auto latch = batch) {
      latch->CountDown();
    }
  }
};

// The same exchange with nothing but a blocking Boost.Asio socket.
class BareClient {
 public:
  explicit BareClient(std::uint16_t port) : socket_(context_) {
    socket_.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    socket_.set_option(tcp::no_delay(true));
  }
  void Send(int id) {
    const auto frame = LocalFrame::Encode(id, kBody.data(), kBody.size());
    asio::write(socket_, asio::buffer(frame));
  }
  std::string Receive() {
    std::array<unsigned char, 4> head{};
    asio::read(socket_, asio::buffer(head));
    std::string body(LocalFrame::ReadUint32(head.data()), '\0');
    asio::read(socket_, asio::buffer(body));
    return body;
  }

 private:
  asio::io_context context_;
  tcp::socket socket_;
};

void ReportPercentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) {
    return;
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  state.SetItemsProcessed(static_cast<std::int64_t>(micros.size()));
}

void BM_SimpleServiceRoundTrip(benchmark::State& state) {
  EchoPeer peer;
  EchoClient client(peer.Port());
  if (!client.SyncConnect()) {
    state.SkipWithError("no connection");
    return;
  }
  std::vector<double> micros;
  int id = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    auto waiter = std::make_shared<NotifyEvent>();
    client.AddReplyWaiter(++id, waiter);
    if (!client.SendData(id, kBody) || !waiter->Wait(5000)) {
      state.SkipWithError("no reply");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(
                         std::chrono::steady_clock::now() - begin).count());
  }
  ReportPercentiles(state, micros);
}
BENCHMARK(BM_SimpleServiceRoundTrip)->UseRealTime();

void BM_BareAsioRoundTrip(benchmark::State& state) {
  EchoPeer peer;
  BareClient client(peer.Port());
  std::vector<double> micros;
  int id = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    client.Send(++id);
    benchmark::DoNotOptimize(client.Receive());
    micros.push_back(std::chrono::duration<double, std::micro>(
                         std::chrono::steady_clock::now() - begin).count());
  }
  ReportPercentiles(state, micros);
}
BENCHMARK(BM_BareAsioRoundTrip)->UseRealTime();

// Frames per second: a batch of asynchronous sends, then every echo back.
void BM_SimpleServiceFrames(benchmark::State& state) {
  EchoPeer peer;
  EchoClient client(peer.Port());
  if (!client.SyncConnect()) {
    state.SkipWithError("no connection");
    return;
  }
  for (auto _ : state) {
    auto latch = std::make_shared<CountDownLatch>(kBatch);
    client.batch = latch;
    for (int i = 0; i < kBatch; ++i) {
      client.AsynSendData(i, kBody);
    }
    if (!latch->Wait(5000)) {
      state.SkipWithError("echoes missing");
      break;
    }
  }
  client.batch.reset();
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SimpleServiceFrames)->UseRealTime();

void BM_BareAsioFrames(benchmark::State& state) {
  EchoPeer peer;
  BareClient client(peer.Port());
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      client.Send(i);
    }
    for (int i = 0; i < kBatch; ++i) {
      benchmark::DoNotOptimize(client.Receive());
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BareAsioFrames)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Every send logs a line at INFO; measure the transport, not the log sink.
  FLAGS_minloglevel = google::GLOG_WARNING;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
