#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/link/queue/PacketWorkerPool.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/link/server/ClientUdpCommandServer.h"
#include "phone/tests/LoopbackPeer.h"
#include "phone/tests/RecordingFeature.h"
#include "phone/tests/RecordingPhone.h"

namespace {

std::vector<uint8_t> Frame(const std::string& text) {
  std::vector<uint8_t> frame{static_cast<uint8_t>((text.size() + 3) >> 8), static_cast<uint8_t>(text.size() + 3), 1};
  frame.insert(frame.end(), text.begin(), text.end());
  return frame;
}

// Writes down the slide commands each sender gave, from the packet worker.
class SlideFeature : public PhoneFeature {
 public:
  SlideFeature(std::mutex& mutex, std::map<int, std::vector<int>>& bySender, std::atomic<int>& handled)
      : mutex_(mutex), bySender_(bySender), handled_(handled) {}
  const char* Name() const override { return "slides"; }
  Claims Takes() const override { return {{{4, {}}}, {}}; }
  void OnJsonCommand(const ZLJsonPacket& p) override {
    std::lock_guard<std::mutex> lock(mutex_);
    bySender_[p.Value()["conn"].asInt()].push_back(p.Value()["seq"].asInt());
    ++handled_;
  }

 private:
  std::mutex& mutex_;
  std::map<int, std::vector<int>>& bySender_;
  std::atomic<int>& handled_;
};

// Both servers feed one small queue from their I/O threads while phones send on several
// connections and other features join the registry: every command arrives once, and each
// connection's commands keep their order.
TEST(PhoneLinkThreadsTest, ServersQueueWorkerAndDispatcherShareNothingUnguarded) {
  constexpr int kConnections = 4;
  constexpr int kPerConnection = 40;
  constexpr int kDatagrams = 40;

  std::mutex mutex;
  std::map<int, std::vector<int>> bySender;  // "conn" -> seqs; -1 for datagrams
  std::atomic<int> handled{0};
  // Registration logs from this thread while the worker logs: with TZ unset every log line has
  // glibc re-read the time zone name unguarded, a race of the C library, not of the link.
  ::setenv("TZ", "UTC", 0);
  RecordingPhone phone;
  phone.phoneIp = "127.0.0.1";
  PhoneFeatureRegistry registry(phone);
  SlideFeature slides(mutex, bySender, handled);
  ASSERT_TRUE(registry.Register(slides, 0));
  std::vector<std::string> unused;
  std::vector<std::unique_ptr<RecordingFeature>> joining;
  for (int i = 0; i < 20; ++i) {
    joining.push_back(std::make_unique<RecordingFeature>("joining", PhoneFeature::Claims{{{5, {i}}}, {}}, unused));
  }
  ZLProtocolHandler handler(registry);
  ReceivedPacketQueue queue(8);  // small, so that the servers wait on it
  // Sorted by the dispatcher on the servers' threads, as the program does.
  queue.SortBy([&](const ReceivedPacket& entry) { return handler.Sort(entry); });
  PacketWorkerPool workers([&](const CommandPacket& p) { handler.ProcessPacket(p); });
  ClientTcpCommandServer tcp;
  ClientUdpCommandServer udp;
  workers.Start(&queue, 1);
  ASSERT_TRUE(tcp.Init(&queue, 1, boost::asio::ip::address_v4::loopback(), 0));
  ASSERT_TRUE(udp.Init(&queue, 1, boost::asio::ip::address_v4::loopback(), 0));

  std::vector<std::thread> phones;
  for (int c = 0; c < kConnections; ++c) {
    phones.emplace_back([&, c] {
      const int fd = loopback::ConnectTcp(tcp.LocalPort());
      for (int s = 0; s < kPerConnection; ++s) {
        loopback::SendAll(fd, Frame(R"({"act":4,"cmd":3,"conn":)" + std::to_string(c) + R"(,"seq":)" +
                                    std::to_string(s) + "}"));
      }
      ::shutdown(fd, SHUT_WR);
      loopback::Readable(fd);
      ::close(fd);
    });
  }
  phones.emplace_back([&] {
    for (int s = 0; s < kDatagrams; ++s) {
      const std::string text = R"({"act":4,"cmd":3,"conn":-1,"seq":)" + std::to_string(s) + "}";
      std::vector<uint8_t> datagram{1};
      datagram.insert(datagram.end(), text.begin(), text.end());
      loopback::SendDatagram(udp.LocalPort(), datagram);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (int i = 0; i < 20; ++i) {
    registry.Register(*joining[i], 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (std::thread& phone : phones) {
    phone.join();
  }
  const int tcpTotal = kConnections * kPerConnection;
  for (int waited = 0; waited < 30000 && handled < tcpTotal; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  workers.Stop();
  std::lock_guard<std::mutex> lock(mutex);
  for (int c = 0; c < kConnections; ++c) {
    std::vector<int> expected(kPerConnection);
    for (int s = 0; s < kPerConnection; ++s) {
      expected[s] = s;
    }
    EXPECT_EQ(bySender[c], expected) << "connection " << c;
  }
  // Datagrams may be lost by the system under load; those that arrive keep their order.
  const std::vector<int>& datagrams = bySender[-1];
  for (std::size_t i = 1; i < datagrams.size(); ++i) {
    EXPECT_LT(datagrams[i - 1], datagrams[i]);
  }
}

}  // namespace
