#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "libs/camera/v4l2/V4l2System.h"

// A UVC camera for the V4L2 backend's tests: a sysfs tree below a test folder laid out as the
// kernel does (devices/ with class/ and bus/ links into it) and the device node's ioctls,
// scripted and recorded. The camera carries two extension units, the vendor's at unit 4, and
// streams MJPG at 2592x1944 and 1920x1080, YUYV at 640x480 (and H.264, which no grabber takes).
class ScriptedUvcCamera : public V4l2System {
 public:
  struct Call {
    unsigned long request;
    // UVC queries: unit, selector, query, size; controls: id and value.
    uint32_t a = 0, b = 0, c = 0, d = 0;
  };

  static constexpr uint8_t kVendorUnitId = 4;
  static constexpr uint8_t kOtherUnitId = 2;

  // Lays the tree out in `root`: video0 (capture) and video1 (metadata) of one USB camera
  // 1B3F:2247, revision 0100, named `card`.
  ScriptedUvcCamera(std::string root, std::string card);

  int Open(const std::string& node) override;
  int Ioctl(int fd, unsigned long request, void* argument) override;
  void Close(int fd) override;
  void* Map(int fd, std::size_t length, long offset) override;
  void Unmap(void* address, std::size_t length) override;
  int Poll(pollfd* fds, nfds_t count) override;

  // The frames the next dequeues give, in order; once they are used up, dequeues fail with
  // `errorAfter` (EAGAIN: nothing yet).
  void ScriptFrames(std::vector<std::vector<uint8_t>> frames, int errorAfter);
  int MappedBuffers() const { return mapped_; }

  const std::string& Root() const { return root_; }
  const std::vector<Call>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  int OpenDescriptors() const { return open_; }

  // The USB descriptors the camera's sysfs entry shows.
  static std::vector<uint8_t> Descriptors();

 private:
  int UvcQuery(void* argument);
  int FormatQuery(unsigned long request, void* argument);
  int BufferQuery(unsigned long request, void* argument);
  uint16_t ControlLength(uint8_t selector) const;

  std::string root_;
  std::string card_;
  std::vector<Call> calls_;
  std::map<uint8_t, std::vector<uint8_t>> values_;
  std::map<uint16_t, uint16_t> registers_;
  uint16_t registerAddress_ = 0;
  std::map<uint32_t, int32_t> controls_;
  int open_ = 0;
  std::vector<std::vector<uint8_t>> buffers_;
  std::deque<uint32_t> queued_;
  std::deque<std::vector<uint8_t>> frames_;
  int errorAfter_ = EAGAIN;
  int mapped_ = 0;
};
