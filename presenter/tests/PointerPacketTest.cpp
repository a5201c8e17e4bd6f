#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "presenter/slideshow/PointerPacket.h"

namespace {

struct DecodeCase {
  const char* name;
  std::vector<uint8_t> bytes;
  PointerPacket::Action action;
  int x;
  int y;
};

class PointerPacketDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PointerPacketDecode, ActionAndFields) {
  const DecodeCase& c = GetParam();
  const PointerPacket packet = PointerPacket::Decode(c.bytes.data(), static_cast<int>(c.bytes.size()));
  EXPECT_EQ(packet.action, c.action);
  if (c.action != PointerPacket::kNone && c.action != PointerPacket::kSpotlightScale) {
    EXPECT_EQ(packet.x, c.x);
    EXPECT_EQ(packet.y, c.y);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Packets, PointerPacketDecode,
    ::testing::Values(
        DecodeCase{"LaserShowCentre", {0xC1, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00}, PointerPacket::kLaserShow, 32768,
                   32768},
        DecodeCase{"LaserMoveCorner", {0xC2, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, PointerPacket::kLaserMove, 65535,
                   65535},
        DecodeCase{"LaserHide", {0xC3, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00}, PointerPacket::kLaserHide, 1, 2},
        DecodeCase{"LaserLongerThanLayout", {0xC2, 0x00, 0x10, 0x00, 0x20, 0x00, 0x00, 0x99}, PointerPacket::kLaserMove,
                   16, 32},
        DecodeCase{"LaserSixBytes", {0xC1, 0x80, 0x00, 0x80, 0x00, 0x00}, PointerPacket::kNone, 0, 0},
        DecodeCase{"LaserTypeOnly", {0xC2}, PointerPacket::kNone, 0, 0},
        DecodeCase{"Type192", {0xC0, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00}, PointerPacket::kNone, 0, 0},
        DecodeCase{"Type196", {0xC4, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00}, PointerPacket::kNone, 0, 0},
        DecodeCase{"Type199", {0xC7, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00}, PointerPacket::kNone, 0, 0},
        DecodeCase{"Type202", {0xCA, 0x00, 0x64, 0xFF, 0xCE}, PointerPacket::kNone, 0, 0},
        DecodeCase{"Type207", {0xCF, 0x00, 0x64, 0xFF, 0xCE, 0x00, 0x00}, PointerPacket::kNone, 0, 0},
        DecodeCase{"SpotlightSigned", {0xC8, 0x00, 0x64, 0xFF, 0xCE}, PointerPacket::kSpotlightMove, 100, -50},
        DecodeCase{"SpotlightExtremes", {0xC8, 0x80, 0x00, 0x7F, 0xFF}, PointerPacket::kSpotlightMove, -32768, 32767},
        DecodeCase{"SpotlightFourBytes", {0xC8, 0x00, 0x64, 0xFF}, PointerPacket::kNone, 0, 0},
        DecodeCase{"ScaleFourBytes", {0xC9, 0x3F, 0x80, 0x00}, PointerPacket::kNone, 0, 0},
        DecodeCase{"OtherFamily", {0xD1, 0x00, 0x10, 0x00, 0x20, 0x00, 0x00}, PointerPacket::kNone, 0, 0}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(PointerPacket, EmptyOrMissingBytesDecodeToNothing) {
  EXPECT_EQ(PointerPacket::Decode(nullptr, 7).action, PointerPacket::kNone);
  const uint8_t bytes[] = {0xC1, 0x80, 0x00, 0x80, 0x00, 0x00, 0x00};
  EXPECT_EQ(PointerPacket::Decode(bytes, 0).action, PointerPacket::kNone);
  EXPECT_EQ(PointerPacket::Decode(bytes, -1).action, PointerPacket::kNone);
}

TEST(PointerPacket, ScaleIsABigEndianSingle) {
  struct Case {
    std::vector<uint8_t> bytes;
    float scale;
  };
  const Case cases[] = {{{0xC9, 0x3F, 0x80, 0x00, 0x00}, 1.0f},
                        {{0xC9, 0x40, 0x00, 0x00, 0x00}, 2.0f},
                        {{0xC9, 0x3F, 0x00, 0x00, 0x00}, 0.5f},
                        {{0xC9, 0xBF, 0x80, 0x00, 0x00}, -1.0f},
                        {{0xC9, 0x00, 0x00, 0x00, 0x00}, 0.0f}};
  for (const Case& c : cases) {
    const PointerPacket packet = PointerPacket::Decode(c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(packet.action, PointerPacket::kSpotlightScale);
    EXPECT_FLOAT_EQ(packet.scale, c.scale);
  }
  // The values the spotlight refuses still arrive as they were sent; the spotlight drops them.
  const uint8_t nan[] = {0xC9, 0x7F, 0xC0, 0x00, 0x00};
  EXPECT_TRUE(std::isnan(PointerPacket::Decode(nan, 5).scale));
  const uint8_t infinity[] = {0xC9, 0x7F, 0x80, 0x00, 0x00};
  EXPECT_EQ(PointerPacket::Decode(infinity, 5).scale, std::numeric_limits<float>::infinity());
}

TEST(PointerPacket, PhoneCoordinatesSpanTheScreen) {
  struct Case {
    int coordinate;
    int extent;
    int pixel;
  };
  const Case cases[] = {{0, 1920, 0},         {65535, 1920, 1920}, {32768, 1920, 960}, {32768, 1080, 540},
                        {65535, 1080, 1080},  {1, 1920, 0},        {34, 1920, 0},      {35, 1920, 1},
                        {65535, 7680, 7680},  {65534, 1920, 1919}};
  for (const Case& c : cases) {
    EXPECT_EQ(PointerPacket::ToPixel(c.coordinate, c.extent), c.pixel) << c.coordinate << " of " << c.extent;
  }
}

}  // namespace
