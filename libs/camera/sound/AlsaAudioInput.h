#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "libs/camera/CameraBackend.h"

struct AVFormatContext;
struct AVPacket;

// A sound card's capture device read through libavdevice's ALSA input: 16-bit samples at 44,100 a
// second, mono where the device allows. Read belongs to one thread, Stop may come from any.
class AlsaAudioInput : public CameraBackend::AudioStream {
 public:
  // The ALSA capture devices by name ("default", "hw:CARD=...").
  static std::vector<std::string> Names();
  // Null when the device cannot be opened.
  static std::unique_ptr<AlsaAudioInput> Open(const std::string& name);
  ~AlsaAudioInput() override;

  Next Read(const uint8_t*& data, std::size_t& length) override;
  void Stop() override;
  int SampleRate() const override { return sampleRate_; }
  int Channels() const override { return channels_; }

 private:
  AlsaAudioInput() = default;

  AVFormatContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  int sampleRate_ = 0;
  int channels_ = 0;
  std::atomic<bool> stop_{false};
};
