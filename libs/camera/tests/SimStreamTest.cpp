#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

#include "libs/camera/image/JpegDecoder.h"
#include "libs/camera/sim/SimBackend.h"

namespace {

constexpr int kStampSquares = 32;

Json::Value Scenario(const Json::Value& formats) {
  Json::Value device;
  device["name"] = "模拟摄像头";
  device["fps"] = 100;
  if (!formats.isNull()) device["formats"] = formats;
  Json::Value scenario;
  scenario["devices"].append(device);
  return scenario;
}

// The number stamped into a frame, read from the brightness at the middle of each square.
uint32_t StampOf(const std::vector<uint8_t>& brightness, uint32_t width) {
  const uint32_t square = width / kStampSquares;
  uint32_t number = 0;
  for (uint32_t bit = 0; bit < kStampSquares; ++bit) {
    number = number << 1 | (brightness[(square / 2) * width + bit * square + square / 2] > 128 ? 1 : 0);
  }
  return number;
}

// Brightness, top-down, of a sample of the simulated camera.
std::vector<uint8_t> Brightness(const CameraBackend::VideoFormat& format, const uint8_t* data, std::size_t length) {
  std::vector<uint8_t> brightness(format.width * format.height);
  if (format.formatCode == 2) {
    EXPECT_EQ(length, format.width * format.height * 2u);
    for (std::size_t p = 0; p < brightness.size(); ++p) brightness[p] = data[p * 2];
    return brightness;
  }
  std::vector<uint8_t> bgr(format.width * format.height * 3);
  EXPECT_TRUE(JpegDecoder::DecodeBottomUpBgr(data, length, format.width, format.height, bgr.data()));
  for (uint32_t y = 0; y < format.height; ++y) {
    for (uint32_t x = 0; x < format.width; ++x) {
      brightness[y * format.width + x] = bgr[((format.height - 1 - y) * format.width + x) * 3 + 1];
    }
  }
  return brightness;
}

TEST(SimStreamTest, OffersTheClassroomCameraFormatsUnlessTheScenarioNamesOthers) {
  SimBackend backend(Scenario(Json::Value()));
  const auto formats = backend.Formats(backend.VideoInputs()[0].device);
  ASSERT_EQ(formats.size(), 3u);
  EXPECT_EQ(formats[0].width, 2592u);
  EXPECT_EQ(formats[0].height, 1944u);
  EXPECT_EQ(formats[0].formatCode, 1);
  EXPECT_EQ(formats[2].formatCode, 2);
  EXPECT_EQ(formats[2].bitCount, 16);
  EXPECT_EQ(formats[0].frameIntervals, std::vector<int64_t>{100000}) << "100 frames a second";

  Json::Value named;
  named[0]["width"] = 320;
  named[0]["height"] = 240;
  named[0]["format"] = "YUY2";
  named[1]["width"] = 0;
  named[1]["height"] = 240;
  named[1]["format"] = "MJPG";
  named[2]["width"] = 320;
  named[2]["height"] = 240;
  named[2]["format"] = "H264";
  SimBackend other(Scenario(named));
  EXPECT_EQ(other.Formats(other.VideoInputs()[0].device).size(), 1u) << "no size, no known format: left out";
}

TEST(SimStreamTest, FramesCarryTheirNumbersUntilTheCameraIsUnplugged) {
  Json::Value named;
  for (const char* code : {"MJPG", "YUY2"}) {
    Json::Value format;
    format["width"] = 320;
    format["height"] = 240;
    format["format"] = code;
    named.append(format);
  }
  SimBackend backend(Scenario(named));
  const std::string device = backend.VideoInputs()[0].device;
  for (const auto& format : backend.Formats(device)) {
    auto stream = backend.StartStream(device, format);
    ASSERT_NE(stream, nullptr);
    for (uint32_t number = 1; number <= 3; ++number) {
      const uint8_t* data = nullptr;
      std::size_t length = 0;
      ASSERT_EQ(stream->Read(data, length), CameraBackend::Stream::Next::Sample);
      EXPECT_EQ(StampOf(Brightness(format, data, length), format.width), number) << "format " << format.formatCode;
    }
  }
  auto stream = backend.StartStream(device, backend.Formats(device)[0]);
  Json::Value reply;
  Json::Value unplug;
  unplug["op"] = "unplug";
  unplug["device"] = 0;
  ASSERT_TRUE(backend.Control(unplug, reply));
  const uint8_t* data = nullptr;
  std::size_t length = 0;
  EXPECT_EQ(stream->Read(data, length), CameraBackend::Stream::Next::Lost);
  EXPECT_TRUE(backend.Formats(device).empty()) << "an unplugged camera offers nothing";
}

TEST(SimStreamTest, StopEndsTheWaitForTheNextFrame) {
  SimBackend backend(Scenario(Json::Value()));
  const std::string device = backend.VideoInputs()[0].device;
  CameraBackend::VideoFormat unknown = backend.Formats(device)[2];
  unknown.width = 800;
  EXPECT_EQ(backend.StartStream(device, unknown), nullptr) << "a size the camera does not offer";
  auto stream = backend.StartStream(device, backend.Formats(device)[2]);
  ASSERT_NE(stream, nullptr);
  stream->Stop();
  const uint8_t* data = nullptr;
  std::size_t length = 0;
  EXPECT_EQ(stream->Read(data, length), CameraBackend::Stream::Next::Stopped);
}

}  // namespace
