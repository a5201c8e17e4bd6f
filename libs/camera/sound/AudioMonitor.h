#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "libs/camera/CameraBackend.h"

// The chosen audio input heard while previewing: read on a thread of its own and queued to SDL's
// default audio output. Without an output the sound is not played, which is logged once, and the
// preview goes on. Made and destroyed by the host under CameraLock.
class AudioMonitor {
 public:
  explicit AudioMonitor(std::unique_ptr<CameraBackend::AudioStream> input);
  // Stops the input and waits for the thread.
  ~AudioMonitor();
  AudioMonitor(const AudioMonitor&) = delete;
  AudioMonitor& operator=(const AudioMonitor&) = delete;

  // The bytes of sound handed to the audio output since the library was loaded.
  static uint64_t PlayedBytes();

 private:
  void Run();

  std::unique_ptr<CameraBackend::AudioStream> input_;
  std::thread thread_;
};
