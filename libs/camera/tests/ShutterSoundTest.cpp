#include "libs/camera/sound/ShutterSound.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/Waiting.h"

namespace {

TEST(ShutterSoundTest, TheSoundIsAWaveThatSdlReadsAsMonoEightBitSamples) {
  const std::vector<uint8_t>& image = ShutterSound::WaveImage();
  SDL_AudioSpec spec{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(image.data(), static_cast<int>(image.size())), 1, &spec, &samples,
                           &length),
            nullptr)
      << SDL_GetError();
  EXPECT_EQ(spec.freq, 22050);
  EXPECT_EQ(spec.format, AUDIO_U8);
  EXPECT_EQ(spec.channels, 1);
  EXPECT_EQ(length, 9275u);
  // A click, not silence: the samples leave the 8-bit middle well.
  const auto [low, high] = std::minmax_element(samples, samples + length);
  EXPECT_GT(*high - *low, 100);
  SDL_FreeWAV(samples);
}

TEST(ShutterSoundTest, WithoutAnAudioDeviceThePlayIsCountedAndSkipped) {
  ::setenv("SDL_AUDIODRIVER", "no-such-sound-output", 1);
  corvane::test::LogCapture log;
  const uint64_t before = ShutterSound::Plays();
  ShutterSound::Play();
  EXPECT_EQ(ShutterSound::Plays(), before + 1);
  EXPECT_TRUE(corvane::test::PollUntil([&] { return log.Contains("no audio device for the shutter sound"); }));
}

}  // namespace
