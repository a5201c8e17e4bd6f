#pragma once

#include <linux/videodev2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/v4l2/V4l2System.h"

// A V4L2 capture node streaming into buffers it maps from the driver. Made and started under
// CameraLock; then Read belongs to the streaming thread and Stop may come from any thread.
class V4l2Stream : public CameraBackend::Stream {
 public:
  // Takes the open node `fd`, sets the format and starts streaming; null (node closed) when the
  // driver refuses a step.
  static std::unique_ptr<V4l2Stream> Start(V4l2System& system, int fd, const CameraBackend::VideoFormat& format);
  ~V4l2Stream() override;

  Next Read(const uint8_t*& data, std::size_t& length) override;
  void Stop() override;

 private:
  struct Buffer {
    void* address = nullptr;
    std::size_t length = 0;
  };
  static constexpr uint32_t kBufferCount = 4;

  V4l2Stream(V4l2System& system, int fd);
  bool SetFormat(const CameraBackend::VideoFormat& format);
  bool MapAndQueue();
  bool Queue(uint32_t index);

  V4l2System& system_;
  const int fd_;
  const int wake_;  // an event descriptor that Stop signals
  std::vector<Buffer> buffers_;
  bool streaming_ = false;
  int held_ = -1;  // the buffer handed out by the last Read, queued again at the next
};
