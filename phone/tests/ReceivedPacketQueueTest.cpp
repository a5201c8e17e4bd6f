#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "phone/link/packet/CommandPacket.h"
#include "phone/link/queue/ReceivedPacketQueue.h"

namespace {

ReceivedPacket Entry(uint8_t marker) {
  ReceivedPacket entry;
  entry.peerIp = Ipv4Address::Parse("10.0.0.1").value();
  entry.data.reset(new uint8_t[1]{marker});
  entry.length = 1;
  return entry;
}

TEST(ReceivedPacketQueueTest, EntriesLeaveInPushOrder) {
  ReceivedPacketQueue queue;
  for (uint8_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(queue.Push(Entry(i)));
  }
  for (uint8_t i = 0; i < 5; ++i) {
    ReceivedPacket entry;
    ASSERT_TRUE(queue.Pop(entry, false));
    EXPECT_EQ(entry.data[0], i);
  }
  ReceivedPacket entry;
  EXPECT_FALSE(queue.Pop(entry, false));
}

TEST(ReceivedPacketQueueTest, FullQueueMakesTheProducerWaitAndDropsNothing) {
  ReceivedPacketQueue queue(3);
  for (uint8_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(queue.Push(Entry(i)));
  }
  std::atomic<bool> pushed{false};
  std::thread producer([&] {
    queue.Push(Entry(3));
    pushed = true;
  });
  // The producer must still be waiting: nothing was taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(pushed);
  ReceivedPacket entry;
  ASSERT_TRUE(queue.Pop(entry, true));
  EXPECT_EQ(entry.data[0], 0);
  producer.join();
  EXPECT_TRUE(pushed);
  for (uint8_t i = 1; i <= 3; ++i) {
    ASSERT_TRUE(queue.Pop(entry, false));
    EXPECT_EQ(entry.data[0], i) << "the oldest waiting packet must not be lost";
  }
}

TEST(ReceivedPacketQueueTest, StopWakesWaitersOnBothSides) {
  ReceivedPacketQueue empty;
  std::thread consumer([&] {
    ReceivedPacket entry;
    EXPECT_FALSE(empty.Pop(entry, true));
  });
  ReceivedPacketQueue full(1);
  ASSERT_TRUE(full.Push(Entry(0)));
  std::thread producer([&] { EXPECT_FALSE(full.Push(Entry(1))); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  empty.Stop();
  full.Stop();
  consumer.join();
  producer.join();
}

}  // namespace
