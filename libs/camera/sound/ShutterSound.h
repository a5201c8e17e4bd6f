#pragma once

#include <cstdint>
#include <vector>

// The shutter sound that announces a still photo: a short RIFF/WAVE image kept in memory (PCM,
// mono, 22,050 samples a second, 8 bits), played on SDL's audio device from a short-lived thread
// so that the photo does not wait for it. Without an audio device the sound is skipped, which is
// logged once. Any thread.
class ShutterSound {
 public:
  static void Play();
  // The plays asked for since the library was loaded, heard or not.
  static uint64_t Plays();
  // The sound as a WAVE file's bytes.
  static const std::vector<uint8_t>& WaveImage();

 private:
  static void PlayOnDevice();
};
