// The phone's pointer move through the elevated service: from the datagram on its command socket to
// the MotionNotify the X server reports on the root window, beside the same work without the
// service in the same run: a thread that receives the datagram with its sender's credentials on a
// socket file of its own and hands it to a second thread, which moves the pointer with XTest on a
// connection of its own (the datagram hop and the thread hop of the service). The client's own
// XTest move is shown as well. Starts its own Xvfb; prints the ratio to the anchor last.

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRun.h"
#include "bench/RunningCommandServer.h"
#include "platform/net/LocalDatagram.h"
#include "tests/support/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMoves = 300;
constexpr uint8_t kStop = 0xFF;

// True once a MotionNotify on the root window has arrived, within 2 s.
bool AwaitMotion(Display* display) {
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type == MotionNotify) return true;
    }
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    ::poll(&ready, 1, 20);
  }
  return false;
}

// Microseconds from each move's start to its MotionNotify; moves that never arrived are left out.
std::vector<double> Latencies(Display* display, const std::function<void(int)>& move) {
  std::vector<double> latencies;
  for (int i = 0; i < kMoves; ++i) {
    const auto start = Clock::now();
    move(i);
    if (AwaitMotion(display)) {
      latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  return latencies;
}

// The anchor: the receiving thread checks the sender's uid as the service does and queues the
// datagram; the moving thread takes it and makes the absolute move over the screen.
class BareService {
 public:
  BareService() : path_(RunningCommandServer::SocketPath("bare.sock")) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    ::unlink(path_.c_str());
    ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    receiver_ = std::thread([this] { Receive(); });
    mover_ = std::thread([this] { Move(); });
  }
  ~BareService() {
    platform::LocalDatagram stop;
    stop.SendTo(&kStop, 1, path_, 0);
    receiver_.join();
    mover_.join();
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  const std::string& Path() const { return path_; }

 private:
  void Receive() {
    for (;;) {
      uint8_t bytes[64];
      iovec data{bytes, sizeof bytes};
      alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
      msghdr message{};
      message.msg_iov = &data;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      const ssize_t n = ::recvmsg(fd_, &message, 0);
      const cmsghdr* header = CMSG_FIRSTHDR(&message);
      ucred sender{};
      if (n < 1 || header == nullptr || header->cmsg_type != SCM_CREDENTIALS) continue;
      std::memcpy(&sender, CMSG_DATA(header), sizeof sender);
      if (sender.uid != ::getuid()) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.emplace_back(bytes, bytes + n);
      }
      ready_.notify_one();
      if (bytes[0] == kStop) return;
    }
  }

  void Move() {
    Display* display = XOpenDisplay(nullptr);
    const int screen = DefaultScreen(display);
    for (;;) {
      std::vector<uint8_t> bytes;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !queue_.empty(); });
        bytes = std::move(queue_.front());
        queue_.pop_front();
      }
      if (bytes[0] == kStop) break;
      if (bytes.size() < 6 || bytes[1] != 0xA2) continue;
      const int x = ((bytes[2] << 8) | bytes[3]) * DisplayWidth(display, screen) / 65536;
      const int y = ((bytes[4] << 8) | bytes[5]) * DisplayHeight(display, screen) / 65536;
      XTestFakeMotionEvent(display, screen, x, y, CurrentTime);
      XFlush(display);
    }
    XCloseDisplay(display);
  }

  const std::string path_;
  int fd_ = -1;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::vector<uint8_t>> queue_;
  std::thread receiver_;
  std::thread mover_;
};

// Outlives the service's own X connection, which closes at the program's exit.
bool g_haveDisplay = false;
Percentiles g_service;
Percentiles g_anchor;

void BM_DatagramToMotion(benchmark::State& state) {
  if (!g_haveDisplay) {
    state.SkipWithError("no Xvfb");
    return;
  }
  Display* display = XOpenDisplay(nullptr);
  XSelectInput(display, DefaultRootWindow(display), PointerMotionMask);
  XSync(display, False);
  RunningCommandServer server;
  BareService bare;
  platform::LocalDatagram client;
  // Alternating ends of a line, so that every move moves the pointer.
  const auto moveTo = [&](const std::string& path) {
    return [&client, &path](int i) {
      const uint8_t x = (i % 2 == 0) ? 0x20 : 0x60;
      const uint8_t datagram[] = {0x00, 0xA2, x, 0x00, 0x40, 0x00};
      client.SendTo(datagram, sizeof datagram, path, 0);
    };
  };
  const auto directMove = [&](int i) {
    XTestFakeMotionEvent(display, DefaultScreen(display), (i % 2 == 0) ? 128 : 384, 384, CurrentTime);
    XFlush(display);
  };
  std::vector<double> service, anchor, direct;
  for (auto _ : state) {
    // Taken in turns, so that both see the same load.
    for (int round = 0; round < 3; ++round) {
      const std::vector<double> s = Latencies(display, moveTo(server.Path()));
      const std::vector<double> a = Latencies(display, moveTo(bare.Path()));
      service.insert(service.end(), s.begin(), s.end());
      anchor.insert(anchor.end(), a.begin(), a.end());
    }
    direct = Latencies(display, directMove);
  }
  g_service = ReportMicroseconds(state, service, "service_");
  g_anchor = ReportMicroseconds(state, anchor, "anchor_");
  state.counters["direct_p50_us"] = Percentile(direct, 0.5);
  state.counters["lost"] = 7 * kMoves - static_cast<double>(service.size() + anchor.size() + direct.size());
  XCloseDisplay(display);
}
BENCHMARK(BM_DatagramToMotion)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  static corvane::test::XvfbDisplay xvfb;
  g_haveDisplay = corvane::test::XvfbDisplay::Installed() && xvfb.Start("1024x768");
  google::InitGoogleLogging(argv[0]);
  FLAGS_minloglevel = google::GLOG_WARNING;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_anchor.p50 > 0) {
    std::printf("service datagram to motion / bare receiver and mover threads: p50 %.1fx, p99 %.1fx\n",
                g_service.p50 / g_anchor.p50, g_service.p99 / g_anchor.p99);
  }
  return 0;
}
