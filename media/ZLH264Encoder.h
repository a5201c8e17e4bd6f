#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "core/notify/VXINotificationObserver.h"
#include "media/DelaySamples.h"
#include "media/WorkerGenerations.h"
#include "media/X264Stream.h"

class ZLCaptureManager;

// Turns the newest captured picture into H.264 for the phone 25 times a second: stretched to
// 1920 x 1080 I420 and encoded with x264; every NAL unit goes to the stream sender. The bitrate B
// (kbit/s as the phone reports its bandwidth, 500 until it does) gives x264 a target of B x 0.6 x 8
// and a maximum of B x 0.8 x 8; slow return delays lower B by a fifth, at most once a minute.
// Process-wide (GetInstance, never destroyed). Start, WaitStopped, the bitrate and delay calls come
// from the command thread, the notification from the thread that posts it; the encoder thread reads
// the capture slots, whose pictures the capture thread has stretched; the x264 encoder is used
// under a mutex by both.
class ZLH264Encoder : public VXINotificationObserver {
 public:
  using NalSink = std::function<void(const uint8_t* nal, int length)>;

  static ZLH264Encoder* GetInstance();

  // Starts the encoder thread unless it runs, and returns once it works; 0.
  int Start();
  // Stops the encoder thread and returns once it has ended; 0.
  int WaitStopped();
  void SetBitrate(int value);
  void AddDelaySample(int delayMs);
  void AddDelaySampleAt(int delayMs, int64_t nowMs);
  bool IsNetworkSlow() const { return delays_.IsNetworkSlow(); }
  void ReduceBitrate();
  // `nowSeconds` of the system clock.
  void ReduceBitrateAt(int64_t nowSeconds);
  // The next picture is encoded as a key frame (with SPS and PPS before it).
  void RequestKeyFrame() { keyFrameWanted_ = true; }
  void OnNotification(const std::string& name, void* object) override;

  int Bitrate() const { return bitrate_; }
  bool IsRunning() const { return run_; }
  bool IsOpen();
  X264Stream::Rates CurrentRates();
  int EncoderOpenings();
  int ThreadsStarted() const { return threadsStarted_; }
  const DelaySamples& Delays() const { return delays_; }

  // Where NAL units go (the stream sender unless replaced; an empty sink puts the stream sender
  // back) and whether the thread keeps to 25 pictures a second, encoding the newest capture again
  // when there is no newer one; benchmarks turn pacing off, and the thread then encodes every
  // capture it takes once, as soon as it comes. Set before Start.
  void SetNalSink(NalSink sink);
  void SetPacing(bool on) { pacing_ = on; }
  // Pictures encoded since the process began, and how many of them were captures not encoded before.
  uint64_t FramesEncoded() const { return framesEncoded_; }
  uint64_t NewPicturesEncoded() const { return newPicturesEncoded_; }

 private:
  explicit ZLH264Encoder(ZLCaptureManager* capture);
  void EncodeThread(uint64_t generation);
  X264Stream::Rates RatesOf(int bitrate) const;
  // Closes and opens x264 with rates from B (mutex held).
  void ReopenWithBitrate();

  ZLCaptureManager* const capture_;
  std::atomic<bool> run_{false};
  std::atomic<bool> pacing_{true};
  std::atomic<bool> keyFrameWanted_{false};
  std::atomic<int> threadsStarted_{0};
  std::atomic<uint64_t> framesEncoded_{0};
  std::atomic<uint64_t> newPicturesEncoded_{0};
  std::atomic<int> bitrate_{0};
  std::atomic<int> ready_{0};  // generation whose thread has opened its encoder
  int64_t lastReductionSeconds_ = 0;
  DelaySamples delays_;
  WorkerGenerations workers_;
  std::mutex encoderMutex_;
  X264Stream stream_;
  NalSink sink_;
};
