#include "libs/camera/sound/AlsaAudioInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// ALSA's "null" device, which every ALSA installation defines, captures without a sound card (what
// it captures is not defined): the sound cards' path of recordings on a machine without one.
TEST(AlsaAudioInputTest, TheNullDeviceGivesSixteenBitSamplesUntilStopped) {
  const std::vector<std::string> names = AlsaAudioInput::Names();
  EXPECT_NE(std::find(names.begin(), names.end(), "null"), names.end()) << "ALSA lists its null device";
  auto input = AlsaAudioInput::Open("null");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->SampleRate(), 44100);
  EXPECT_EQ(input->Channels(), 1);
  std::size_t bytes = 0;
  for (int block = 0; block < 10000 && bytes < 44100 / 10 * 2; ++block) {
    const uint8_t* data = nullptr;
    std::size_t length = 0;
    ASSERT_EQ(input->Read(data, length), CameraBackend::Stream::Next::Sample);
    EXPECT_EQ(length % 2, 0u) << "whole 16-bit samples";
    EXPECT_NE(data, nullptr);
    bytes += length;
  }
  EXPECT_GE(bytes, 44100u / 10 * 2) << "a tenth of a second of sound";
  input->Stop();
  const uint8_t* data = nullptr;
  std::size_t length = 0;
  EXPECT_EQ(input->Read(data, length), CameraBackend::Stream::Next::Stopped);
}

TEST(AlsaAudioInputTest, AnInputThatIsNotThereDoesNotOpen) {
  EXPECT_EQ(AlsaAudioInput::Open("hw:CARD=讲台声卡"), nullptr);
}

}  // namespace
