#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/sim/SimClock.h"

// A simulated camera's stream: colour bars with the frame's number stamped into the top band, as
// MJPG, YUY2 or RGB24, one frame per frame interval; or, given a JPEG, that JPEG as every MJPG frame. The number's 32 bits are squares of width / 32
// pixels from the left, white for 1 and black for 0, most significant first; the first frame is 1.
// Made under CameraLock; Read belongs to the streaming thread, Stop may come from any thread.
class SimStream : public CameraBackend::Stream {
 public:
  // `present` turns false when the camera is unplugged.
  SimStream(const CameraBackend::VideoFormat& format, std::chrono::microseconds interval,
            std::shared_ptr<const std::atomic<bool>> present,
            std::shared_ptr<const std::vector<uint8_t>> jpeg = nullptr);

  Next Read(const uint8_t*& data, std::size_t& length) override;
  void Stop() override;

 private:
  void Stamp(uint32_t number);
  void Encode();

  const CameraBackend::VideoFormat format_;
  const std::shared_ptr<const std::atomic<bool>> present_;
  const std::shared_ptr<const std::vector<uint8_t>> jpeg_;
  std::vector<uint8_t> rgb_;  // top-down RGB of the picture
  std::vector<uint8_t> sample_;
  uint32_t number_ = 0;
  SimClock clock_;  // the camera's frame clock
};
