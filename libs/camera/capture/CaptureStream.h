#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/StreamCallbacks.h"
#include "libs/camera/capture/FrameRing.h"
#include "libs/camera/capture/SampleConverter.h"

class VideoWindow;
class WindowMessageSender;

// The streaming thread of one capturing device: reads the backend's samples, converts them for
// the grabber, hands them to the preview callbacks and puts them into the frame ring. Made and
// destroyed by the host under CameraLock; the thread itself never takes the lock.
class CaptureStream {
 public:
  // The record stream: every sample after the ring has it, with the stream's info.
  using RecordSink = std::function<void(uint8_t* data, std::size_t length, const FrameInfo& info)>;

  // Streams `format` from `stream`; `toRgb24` asks for bottom-up BGR24 samples, `ring` for the
  // frame ring (three slots of 3 x width x height bytes), `record` for a recording's samples. Null
  // when the ring cannot be had.
  static std::unique_ptr<CaptureStream> Start(std::unique_ptr<CameraBackend::Stream> stream,
                                              const CameraBackend::VideoFormat& format, bool toRgb24, bool ring,
                                              std::shared_ptr<const StreamCallbacks> callbacks,
                                              RecordSink record = nullptr);
  // Stops the thread and waits for it.
  ~CaptureStream();

  // Host: the ring, or null without one.
  FrameRing* Ring() { return ring_.get(); }
  const FrameInfo& Info() const { return info_; }
  const BitmapInfoHeader& Header() const { return converter_.Header(); }
  // True once the device went away and streaming ended.
  bool Lost() const { return lost_; }

  // A graph event: its code and two parameters.
  struct Event {
    int32_t code;
    int32_t param1;
    int32_t param2;
  };
  // The device went away (its parameters: no device object, and 0 for removed).
  static constexpr int32_t kDeviceLost = 0x1F;
  // Host: the oldest pending event; false when none is pending.
  bool TakeEvent(Event& event);
  // Host: every event posted from now on is announced to the X11 window `window` (0: to none).
  void NotifyEventsTo(uint32_t window);

  // Host: the preview is shown in `window` from the next frame on (null: nowhere).
  void ShowIn(std::shared_ptr<VideoWindow> window);

  // The still pin, emulated from the stream: receives one converted sample with its header.
  using StillSink = std::function<void(uint8_t* data, std::size_t length, const BitmapInfoHeader& header)>;
  // Host: the next sample after the ring has it goes to `sink` on the streaming thread, once.
  void TriggerStill(StillSink sink);

 private:
  CaptureStream(std::unique_ptr<CameraBackend::Stream> stream, const CameraBackend::VideoFormat& format,
                bool toRgb24, std::shared_ptr<const StreamCallbacks> callbacks);
  void Run();
  void PostEvent(const Event& event);
  // Streaming thread: the frame to the video window, when there is one.
  void ShowFrame(const uint8_t* sample, std::size_t length, const uint8_t* converted, std::size_t convertedLength);

  std::unique_ptr<CameraBackend::Stream> stream_;
  SampleConverter converter_;
  FrameInfo info_{};
  std::shared_ptr<const StreamCallbacks> callbacks_;
  std::unique_ptr<FrameRing> ring_;
  std::atomic<bool> lost_{false};
  std::mutex eventsMutex_;
  std::deque<Event> events_;
  std::unique_ptr<WindowMessageSender> eventWindow_;
  const CameraBackend::VideoFormat format_;
  const bool toRgb24_;
  std::mutex displayMutex_;
  std::shared_ptr<VideoWindow> display_;
  // Made on the streaming thread when samples that stay raw are shown.
  std::unique_ptr<SampleConverter> displayConverter_;
  std::mutex stillMutex_;
  StillSink still_;
  RecordSink record_;
  std::thread thread_;
};
