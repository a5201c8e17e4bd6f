#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "libs/camera/capture/FrameRing.h"

namespace {

constexpr std::size_t kRingSlotSize = 16;

// A frame of `length` bytes, every byte the frame's number.
std::vector<uint8_t> Frame(uint8_t number, std::size_t length = kRingSlotSize) {
  return std::vector<uint8_t>(length, number);
}

bool PutFrame(FrameRing& ring, uint8_t number, std::size_t length = kRingSlotSize) {
  const auto frame = Frame(number, length);
  return ring.Put(frame.data(), frame.size());
}

// The number of the frame taken, or -1 when none is.
int TakeNumber(FrameRing& ring, std::size_t* length = nullptr) {
  std::size_t taken = 0;
  const uint8_t* data = ring.Take(taken);
  if (length != nullptr) *length = taken;
  return data == nullptr ? -1 : data[0];
}

TEST(FrameRingTest, AfterThreeFramesTheOlderOfTheTwoNewestIsTaken) {
  FrameRing ring(kRingSlotSize);
  ASSERT_TRUE(ring.Ok());
  EXPECT_EQ(TakeNumber(ring), -1) << "nothing before the first frame";
  for (uint8_t number : {1, 2, 3}) ASSERT_TRUE(PutFrame(ring, number));
  std::size_t length = 0;
  EXPECT_EQ(TakeNumber(ring, &length), 2);
  EXPECT_EQ(length, kRingSlotSize);
  EXPECT_EQ(TakeNumber(ring), -1) << "a second take without release";
  ASSERT_TRUE(ring.Release());
  EXPECT_FALSE(ring.Release()) << "nothing left to release";
  EXPECT_EQ(TakeNumber(ring), 3);
}

TEST(FrameRingTest, TheHeldSlotIsNeverWritten) {
  FrameRing ring(kRingSlotSize);
  PutFrame(ring, 1);
  std::size_t length = 0;
  const uint8_t* held = ring.Take(length);
  ASSERT_NE(held, nullptr);
  for (uint8_t number = 2; number < 40; ++number) PutFrame(ring, number, 4);
  EXPECT_EQ(Frame(1), std::vector<uint8_t>(held, held + length)) << "frames went on around the held slot";
  ASSERT_TRUE(ring.Release());
  // Meanwhile the streaming thread kept one frame behind the held slot and overwrote the other.
  EXPECT_EQ(TakeNumber(ring, &length), 2);
  EXPECT_EQ(length, 4u);
  ASSERT_TRUE(ring.Release());
  EXPECT_EQ(TakeNumber(ring), 39) << "then the newest";
}

TEST(FrameRingTest, ASampleLargerThanASlotIsDroppedAndTheNextDelivered) {
  FrameRing ring(kRingSlotSize);
  EXPECT_FALSE(PutFrame(ring, 7, kRingSlotSize + 1));
  for (int slot = 0; slot < FrameRing::kSlots; ++slot) EXPECT_NE(ring.State(slot), FrameRing::kFilled);
  EXPECT_TRUE(PutFrame(ring, 8));
  EXPECT_EQ(TakeNumber(ring), 8);
}

}  // namespace
