#pragma once

#include <cstdint>

// The shutter sound that announces a still photo. This system has no sound output for the camera
// library: a play is counted and the first one logged, the photo goes on. Any thread.
class ShutterSound {
 public:
  static void Play();
  // The plays since the library was loaded.
  static uint64_t Plays();
};
