// The socket library against a bare Boost.Asio stream sending the same bytes on loopback:
// request/reply latency with a small package, and throughput with 1 MiB and 16 MiB packages (each
// package answered by a small acknowledgement). Compare each BM_Socket* with its BM_BareAsio* twin.
#include <benchmark/benchmark.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <boost/make_shared.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "libs/socket/ClientSocket.h"
#include "libs/socket/ServerSocket.h"
#include "libs/socket/SocketPackage.h"

using namespace SocketNamespace;
using boost::asio::ip::tcp;

namespace {

constexpr size_t kSmallPayload = 64;
constexpr int32_t kBigPackageThreshold = 4096;

std::vector<uint8_t> MakePackage(const std::string& command, size_t payloadSize) {
  std::vector<uint8_t> payload(payloadSize, 0x5A);
  SocketPackage package;
  package.PackMessage(command, payload.data(), payload.size());
  return std::vector<uint8_t>(package.Data(), package.Data() + package.Length());
}

// What both servers answer: a small package is echoed, a big one acknowledged with a small one.
const std::vector<uint8_t>& Ack() {
  static const std::vector<uint8_t> ack = MakePackage("ack", 0);
  return ack;
}

unsigned short FreePort() {
  boost::asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
  return acceptor.local_endpoint().port();
}

// The library on both sides: ServerSocket answering, ClientSocket asking and waiting for the answer.
class LibraryPair {
 public:
  LibraryPair() : port_(FreePort()) {
    ServerSocketOptions options;
    options.keepAliveSeconds = 0;
    server_ = std::make_unique<ServerSocket>(options);
    auto ack = boost::make_shared<SocketBuffer>(static_cast<int32_t>(Ack().size()));
    ack->Append(Ack().data(), static_cast<int32_t>(Ack().size()));
    server_->SetOnReceived([ack](const ServerStreamPtr& stream, const SocketBufferPtr& package) {
      stream->AsyncSend(package->Length() > kBigPackageThreshold ? ack : package);
    });
    // Another program may take the probed port before the server binds it: probe again.
    for (int attempt = 0; attempt < 5 && !server_->Impl()->Start("127.0.0.1", port_); ++attempt) port_ = FreePort();
    ClientSocketOptions clientOptions;
    clientOptions.autoReconnect = false;
    clientOptions.keepAliveSeconds = 0;
    clientOptions.checkIntervalSeconds = 30;
    client_.SetOptions(clientOptions);
    client_.SetOnConnected([this] { Signal(); });
    client_.SetOnReceived([this](const SocketBufferPtr&) { Signal(); });
    client_.Impl()->AsyncConnect("127.0.0.1", port_);
    Wait();
  }

  void RoundTrip(const std::vector<uint8_t>& package) {
    client_.Impl()->AsyncSendRawData(package.data(), static_cast<int32_t>(package.size()));
    Wait();
  }

 private:
  void Signal() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++answers_;
    changed_.notify_one();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return answers_ > 0; });
    --answers_;
  }

  unsigned short port_;
  std::unique_ptr<ServerSocket> server_;
  ClientSocket client_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int answers_ = 0;
};

// Plain blocking Boost.Asio on both sides, with the same framing and the same answers.
class BareAsioPair {
 public:
  BareAsioPair() : acceptor_(serverIo_, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)), client_(clientIo_) {
    server_ = std::thread([this] { Serve(); });
    client_.connect(acceptor_.local_endpoint());
  }
  ~BareAsioPair() {
    boost::system::error_code ignored;
    client_.shutdown(tcp::socket::shutdown_both, ignored);
    client_.close(ignored);
    server_.join();
  }

  void RoundTrip(const std::vector<uint8_t>& package) {
    boost::asio::write(client_, boost::asio::buffer(package));
    uint8_t head[9];
    boost::asio::read(client_, boost::asio::buffer(head));
    const uint32_t body = (uint32_t{head[1]} << 24) | (uint32_t{head[2]} << 16) | (uint32_t{head[3]} << 8) | head[4];
    if (reply_.size() < body + 1) reply_.resize(body + 1);
    boost::asio::read(client_, boost::asio::buffer(reply_.data(), body + 1));
  }

 private:
  void Serve() {
    tcp::socket peer(serverIo_);
    acceptor_.accept(peer);
    // Grown once and reused, so no zero-filling is timed.
    std::vector<uint8_t> package(9);
    boost::system::error_code error;
    for (;;) {
      boost::asio::read(peer, boost::asio::buffer(package.data(), 9), error);
      if (error) return;
      const uint32_t body = (uint32_t{package[1]} << 24) | (uint32_t{package[2]} << 16) |
                            (uint32_t{package[3]} << 8) | package[4];
      const size_t size = 9 + body + 1;
      if (package.size() < size) package.resize(size);
      boost::asio::read(peer, boost::asio::buffer(package.data() + 9, body + 1), error);
      if (error) return;
      if (size > static_cast<size_t>(kBigPackageThreshold))
        boost::asio::write(peer, boost::asio::buffer(Ack()), error);
      else
        boost::asio::write(peer, boost::asio::buffer(package.data(), size), error);
      if (error) return;
    }
  }

  boost::asio::io_context serverIo_;
  tcp::acceptor acceptor_;
  std::thread server_;
  boost::asio::io_context clientIo_;
  tcp::socket client_;
  std::vector<uint8_t> reply_;
};

template <class Pair>
void RequestReply(benchmark::State& state) {
  Pair pair;
  const auto package = MakePackage("0123456789abcdef0123456789abcdef", kSmallPayload);
  for (auto _ : state) pair.RoundTrip(package);
  state.SetItemsProcessed(state.iterations());
}

template <class Pair>
void Throughput(benchmark::State& state) {
  Pair pair;
  const auto package = MakePackage("0123456789abcdef0123456789abcdef", static_cast<size_t>(state.range(0)) - 42);
  for (auto _ : state) pair.RoundTrip(package);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(package.size()));
}

void BM_SocketRequestReply(benchmark::State& state) { RequestReply<LibraryPair>(state); }
void BM_BareAsioRequestReply(benchmark::State& state) { RequestReply<BareAsioPair>(state); }
void BM_SocketThroughput(benchmark::State& state) { Throughput<LibraryPair>(state); }
void BM_BareAsioThroughput(benchmark::State& state) { Throughput<BareAsioPair>(state); }

}  // namespace

BENCHMARK(BM_SocketRequestReply)->UseRealTime();
BENCHMARK(BM_BareAsioRequestReply)->UseRealTime();
BENCHMARK(BM_SocketThroughput)->Arg(1 << 20)->Arg(16 << 20)->UseRealTime();
BENCHMARK(BM_BareAsioThroughput)->Arg(1 << 20)->Arg(16 << 20)->UseRealTime();

BENCHMARK_MAIN();
