#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "libs/camera/RQTCam.h"
#include "libs/camera/StreamCallbacks.h"
#include "libs/camera/capture/CaptureStream.h"
#include "libs/camera/display/VideoPlacement.h"
#include "libs/camera/recording/Recording.h"
#include "libs/camera/sound/AudioMonitor.h"

class VideoWindow;

// The capture state of every open device: 16 entries found by device path, each with its own
// device number (its index). Empty when the library is loaded; used under CameraLock.
class CaptureStates {
 public:
  static constexpr std::size_t kStates = 16;

  enum class Status { Previewing = 1, Recording = 2, Idle = 4, Hidden = 5 };
  enum Stream { kPreview = 0, kRecord = 1, kStill = 2 };

  struct State {
    bool inUse = false;
    DeviceRecord record{};
    uint16_t deviceNumber = 0;
    Status status = Status::Idle;
    // The grabbers' sample type (0 RGB24, 1 MJPG, 2 YUY2) and whether the frame ring is kept.
    uint16_t grabberFormat = 0;
    bool ringEnabled = true;
    // The formats of the preview, record and still streams; zero: the device's first.
    std::array<ResolutionRecord, 3> resolutions{};
    RecordSettings recordSettings{};
    StillPhotoSettings stillSettings = DefaultStillSettings();
    // Set at preview start: the stream serves the still pin, so a photo is the next frame.
    bool stillPinAvailable = false;
    std::array<std::shared_ptr<StreamCallbacks>, 3> callbacks{
        std::make_shared<StreamCallbacks>(), std::make_shared<StreamCallbacks>(), std::make_shared<StreamCallbacks>()};
    // While previewing or hidden, and while recording (then without the ring).
    std::unique_ptr<CaptureStream> preview;
    // While recording; its stream's record sink holds it too.
    std::shared_ptr<Recording> recording;
    // The audio input recordings with sound take it from; empty for none chosen.
    std::string audioInput;
    // While previewing with the record settings' sound: that input, heard.
    std::unique_ptr<AudioMonitor> audioMonitor;
    // The display settings; while the preview shows in the owner window, its video window and
    // where that sits.
    DisplaySettings display{};
    std::shared_ptr<VideoWindow> videoWindow;
    bool windowAttached = false;
    VideoPlacement placement;
    // The bitmap headers of the frame the host holds.
    std::array<uint8_t, 14> fileHeader{};
    BitmapInfoHeader infoHeader{};
  };

  static CaptureStates& Instance();
  // Photos on, with the shutter sound, as BMP at quality 80 into "Capture" beside the host program.
  static StillPhotoSettings DefaultStillSettings();

  State* Find(const std::string& path);
  // The state of the device `device` names; null for a null record or a device without one.
  State* Find(const DeviceRecord* device);
  // The first free state, given the device's record, or null when all 16 are in use.
  State* Take(const DeviceRecord& record);
  void Release(State& state);
  void ReleaseAll();

 private:
  CaptureStates();

  std::array<State, kStates> states_;
};
