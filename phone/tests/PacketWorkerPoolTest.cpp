#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "phone/link/packet/CommandPacket.h"
#include "phone/link/queue/PacketWorkerPool.h"
#include "phone/link/queue/ReceivedPacketQueue.h"

namespace {

struct Seen {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> packets;

  void Add(const CommandPacket& packet) {
    std::lock_guard<std::mutex> lock(mutex);
    packets.push_back(std::to_string(packet.Type()) + " " + std::to_string(packet.Length()) + " " +
                      packet.PeerIpText() + " " + packet.LocalIpText() + " on " + std::to_string(packet.Connection()));
    changed.notify_all();
  }
  bool WaitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return packets.size() >= count; });
  }
};

ReceivedPacket Entry(std::vector<uint8_t> bytes, const std::string& peer, const std::string& local,
                     uint64_t connection = CommandPacket::kDatagram) {
  ReceivedPacket entry;
  entry.peerIp = Ipv4Address::Parse(peer).value();
  entry.localIp = Ipv4Address::Parse(local).value();
  entry.connection = connection;
  entry.data.reset(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), entry.data.get());
  entry.length = static_cast<int32_t>(bytes.size());
  return entry;
}

TEST(PacketWorkerPoolTest, HandsPacketsToTheSinkInOrderWithTheirAddressesAndConnection) {
  ReceivedPacketQueue queue;
  Seen seen;
  PacketWorkerPool workers([&](const CommandPacket& packet) { seen.Add(packet); });
  ASSERT_TRUE(workers.Start(&queue, 1));
  queue.Push(Entry({0x00, 0x00}, "192.168.1.5", "0.0.0.0", 7));
  queue.Push(Entry({0x01, 0x7B, 0x7D, 0x0A}, "10.1.2.3", "10.1.2.4", 7));
  queue.Push(Entry({0x07}, "255.255.255.255", "10.1.2.4", 7));
  ASSERT_TRUE(seen.WaitFor(3));
  EXPECT_EQ(seen.packets[0], "0 1 192.168.1.5 0.0.0.0 on 7");
  EXPECT_EQ(seen.packets[1], "1 3 10.1.2.3 10.1.2.4 on 7");
  EXPECT_EQ(seen.packets[2], "-1 0 255.255.255.255 10.1.2.4 on 7");
}

TEST(PacketWorkerPoolTest, AFailingHandlerDoesNotEndTheWorker) {
  ReceivedPacketQueue queue;
  Seen seen;
  PacketWorkerPool workers([&](const CommandPacket& packet) {
    if (packet.Type() == CommandPacket::kInvalid) {
      throw std::runtime_error("handler fault");
    }
    seen.Add(packet);
  });
  workers.Start(&queue, 1);
  queue.Push(Entry({0x05}, "10.0.0.1", "10.0.0.2"));
  queue.Push(Entry({0x00, 0x00}, "10.0.0.1", "10.0.0.2"));
  EXPECT_TRUE(seen.WaitFor(1));
}

}  // namespace
