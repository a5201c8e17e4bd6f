#include <gtest/gtest.h>

#include <vector>

#include "media/YUVFrameSlot.h"

namespace {

// A frame of `width` x `height` with padded rows, each plane filled with its own value.
struct Planes {
  int width, height, pitch, chromaPitch;
  std::vector<uint8_t> y, u, v;
  Planes(int w, int h, int padding = 0, uint8_t value = 1)
      : width(w), height(h), pitch(w + padding), chromaPitch((w + 1) / 2 + padding) {
    y.assign(static_cast<size_t>(pitch) * h, value);
    u.assign(static_cast<size_t>(chromaPitch) * ((h + 1) / 2), static_cast<uint8_t>(value + 1));
    v.assign(static_cast<size_t>(chromaPitch) * ((h + 1) / 2), static_cast<uint8_t>(value + 2));
    for (int row = 0; row < h; ++row) {
      for (int pad = 0; pad < padding; ++pad) y[static_cast<size_t>(row) * pitch + w + pad] = 0xEE;
    }
  }
  bool Put(YUVFrameSlot& slot) const {
    return slot.Put(y.data(), pitch, u.data(), chromaPitch, v.data(), chromaPitch, width, height);
  }
};

struct RefusalCase {
  const char* name;
  int width, height;
  int yPitchDelta, uPitchDelta;
  bool nullPlane;
  bool refused;
};

class YUVFrameSlotRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(YUVFrameSlotRefusalTest, RefusesMalformedFrames) {
  const RefusalCase& c = GetParam();
  const int w = std::max(c.width, 1);
  const std::vector<uint8_t> plane(static_cast<size_t>(w) * 4, 0);
  const uint8_t* y = c.nullPlane ? nullptr : plane.data();
  const char* refusal = YUVFrameSlot::Refusal(y, c.width + c.yPitchDelta, plane.data(), (c.width + 1) / 2 + c.uPitchDelta,
                                              plane.data(), (c.width + 1) / 2, c.width, c.height);
  EXPECT_EQ(refusal != nullptr, c.refused) << (refusal ? refusal : "accepted");
}

INSTANTIATE_TEST_SUITE_P(
    Frames, YUVFrameSlotRefusalTest,
    ::testing::Values(RefusalCase{"Usual", 1280, 720, 0, 0, false, false},
                      RefusalCase{"OddSize", 1281, 721, 0, 0, false, false},
                      RefusalCase{"LargestSide", 8192, 2, 0, 0, false, false},
                      RefusalCase{"ZeroWidth", 0, 720, 0, 0, false, true},
                      RefusalCase{"NegativeHeight", 1280, -1, 0, 0, false, true},
                      RefusalCase{"TooWide", 8193, 2, 0, 0, false, true},
                      RefusalCase{"TooTall", 2, 8193, 0, 0, false, true},
                      RefusalCase{"NullPlane", 1280, 720, 0, 0, true, true},
                      RefusalCase{"LumaPitchShort", 1280, 720, -1, 0, false, true},
                      RefusalCase{"ChromaPitchShort", 1281, 720, 0, -1, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(YUVFrameSlotTest, KeepsTheNewestFrameAndCountsTheOnesItReplaced) {
  YUVFrameSlot slot;
  EXPECT_TRUE(Planes(64, 32, 0, 10).Put(slot)) << "an empty slot wakes the reader";
  EXPECT_FALSE(Planes(64, 32, 0, 20).Put(slot)) << "the reader is awake already";
  EXPECT_FALSE(Planes(64, 32, 0, 30).Put(slot));
  EXPECT_EQ(slot.Skipped(), 2u);

  auto frame = slot.Take();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->y.front(), 30);
  EXPECT_EQ(slot.Take(), nullptr);
  slot.Recycle(std::move(frame));
  EXPECT_TRUE(Planes(64, 32).Put(slot));
  EXPECT_EQ(slot.Skipped(), 2u);
}

TEST(YUVFrameSlotTest, PacksPaddedRows) {
  YUVFrameSlot slot;
  const Planes planes(5, 3, 7, 40);
  planes.Put(slot);
  auto frame = slot.Take();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->y, std::vector<uint8_t>(15, 40));
  EXPECT_EQ(frame->u, std::vector<uint8_t>(6, 41));
  EXPECT_EQ(frame->v, std::vector<uint8_t>(6, 42));
}

TEST(YUVFrameSlotTest, ClearDropsTheWaitingFrameWithoutCountingIt) {
  YUVFrameSlot slot;
  Planes(8, 8).Put(slot);
  slot.Clear();
  EXPECT_EQ(slot.Take(), nullptr);
  EXPECT_EQ(slot.Skipped(), 0u);
}

}  // namespace
