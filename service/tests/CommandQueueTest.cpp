#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "service/CommandQueue.h"
#include "service/ServiceCommandPacket.h"

namespace {

std::unique_ptr<ServiceCommandPacket> Numbered(int n) {
  const uint8_t datagram[] = {0, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
  return ServiceCommandPacket::FromDatagram(datagram, sizeof datagram);
}

int NumberOf(const ServiceCommandPacket& packet) { return packet.Payload()[0] << 8 | packet.Payload()[1]; }

TEST(CommandQueueTest, AThousandWaitAtMostAndTheNextIsTakenAgainAfterAPop) {
  CommandQueue queue;
  for (int i = 0; i < static_cast<int>(CommandQueue::kCapacity); ++i) {
    auto packet = Numbered(i);
    ASSERT_TRUE(queue.Push(packet)) << i;
    EXPECT_EQ(packet, nullptr);
  }
  auto refused = Numbered(1000);
  EXPECT_FALSE(queue.Push(refused));
  ASSERT_NE(refused, nullptr) << "a refused packet stays with the caller";

  auto first = queue.Pop(std::chrono::milliseconds(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(NumberOf(*first), 0);
  EXPECT_TRUE(queue.Push(refused));
  for (int i = 1; i <= 1000; ++i) {
    auto packet = queue.Pop(std::chrono::milliseconds(0));
    ASSERT_NE(packet, nullptr) << i;
    EXPECT_EQ(NumberOf(*packet), i) << "arrival order";
  }
  EXPECT_EQ(queue.Pop(std::chrono::milliseconds(1)), nullptr);
  // What is left waiting when the queue goes is freed with it (the leak checker watches).
  auto left = Numbered(7);
  EXPECT_TRUE(queue.Push(left));
}

TEST(CommandQueueTest, AWaitingPopWakesOnAPushOrAWake) {
  CommandQueue queue;
  std::unique_ptr<ServiceCommandPacket> popped;
  std::thread consumer([&] { popped = queue.Pop(std::chrono::minutes(5)); });
  auto packet = Numbered(42);
  ASSERT_TRUE(queue.Push(packet));
  consumer.join();
  ASSERT_NE(popped, nullptr);
  EXPECT_EQ(NumberOf(*popped), 42);

  std::thread woken([&] { popped = queue.Pop(std::chrono::minutes(5)); });
  queue.Wake();
  woken.join();
  EXPECT_EQ(popped, nullptr);
}

}  // namespace
