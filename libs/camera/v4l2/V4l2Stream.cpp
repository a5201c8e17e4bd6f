#include "libs/camera/v4l2/V4l2Stream.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

namespace {

uint32_t PixelFormatOf(uint16_t formatCode) {
  return formatCode == 1 ? V4L2_PIX_FMT_MJPEG : formatCode == 2 ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_BGR24;
}

}  // namespace

V4l2Stream::V4l2Stream(V4l2System& system, int fd)
    : system_(system), fd_(fd), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

std::unique_ptr<V4l2Stream> V4l2Stream::Start(V4l2System& system, int fd, const CameraBackend::VideoFormat& format) {
  std::unique_ptr<V4l2Stream> stream(new V4l2Stream(system, fd));
  if (stream->wake_ < 0 || !stream->SetFormat(format) || !stream->MapAndQueue()) return nullptr;
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (system.Ioctl(fd, VIDIOC_STREAMON, &type) != 0) {
    CLOG(WARNING) << "the driver refused to stream: " << std::strerror(errno);
    return nullptr;
  }
  stream->streaming_ = true;
  return stream;
}

bool V4l2Stream::SetFormat(const CameraBackend::VideoFormat& format) {
  v4l2_format pixels{};
  pixels.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  pixels.fmt.pix.width = format.width;
  pixels.fmt.pix.height = format.height;
  pixels.fmt.pix.pixelformat = PixelFormatOf(format.formatCode);
  pixels.fmt.pix.field = V4L2_FIELD_NONE;
  if (system_.Ioctl(fd_, VIDIOC_S_FMT, &pixels) != 0 || pixels.fmt.pix.width != format.width ||
      pixels.fmt.pix.height != format.height || pixels.fmt.pix.pixelformat != PixelFormatOf(format.formatCode)) {
    CLOG(WARNING) << "the driver refused " << format.width << "x" << format.height << " format " << format.formatCode;
    return false;
  }
  if (!format.frameIntervals.empty() && format.frameIntervals[0] > 0) {
    v4l2_streamparm rate{};
    rate.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    rate.parm.capture.timeperframe.numerator = static_cast<uint32_t>(format.frameIntervals[0]);
    rate.parm.capture.timeperframe.denominator = 10000000;
    // A driver that keeps its own rate still streams.
    if (system_.Ioctl(fd_, VIDIOC_S_PARM, &rate) != 0) CLOG(INFO) << "the driver keeps its frame rate";
  }
  return true;
}

bool V4l2Stream::MapAndQueue() {
  v4l2_requestbuffers request{};
  request.count = kBufferCount;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (system_.Ioctl(fd_, VIDIOC_REQBUFS, &request) != 0 || request.count == 0) return false;
  buffers_.resize(request.count);
  for (uint32_t index = 0; index < request.count; ++index) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    if (system_.Ioctl(fd_, VIDIOC_QUERYBUF, &buffer) != 0) return false;
    buffers_[index].address = system_.Map(fd_, buffer.length, static_cast<long>(buffer.m.offset));
    if (buffers_[index].address == nullptr) return false;
    buffers_[index].length = buffer.length;
    if (!Queue(index)) return false;
  }
  return true;
}

bool V4l2Stream::Queue(uint32_t index) {
  v4l2_buffer buffer{};
  buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buffer.memory = V4L2_MEMORY_MMAP;
  buffer.index = index;
  return system_.Ioctl(fd_, VIDIOC_QBUF, &buffer) == 0;
}

CameraBackend::Stream::Next V4l2Stream::Read(const uint8_t*& data, std::size_t& length) {
  if (held_ >= 0) {
    Queue(static_cast<uint32_t>(held_));
    held_ = -1;
  }
  for (;;) {
    pollfd fds[2] = {{wake_, POLLIN, 0}, {fd_, POLLIN, 0}};
    if (system_.Poll(fds, 2) < 0 || fds[0].revents != 0) return Next::Stopped;
    if (fds[1].revents & (POLLERR | POLLHUP)) return Next::Lost;
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (system_.Ioctl(fd_, VIDIOC_DQBUF, &buffer) != 0) {
      if (errno == EAGAIN) continue;
      CLOG(WARNING) << "the device stopped giving frames: " << std::strerror(errno);
      return Next::Lost;
    }
    if (buffer.index >= buffers_.size()) return Next::Lost;
    held_ = static_cast<int>(buffer.index);
    data = static_cast<const uint8_t*>(buffers_[buffer.index].address);
    length = std::min<std::size_t>(buffer.bytesused, buffers_[buffer.index].length);
    return Next::Sample;
  }
}

void V4l2Stream::Stop() {
  const uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) != sizeof one) CLOG(WARNING) << "could not wake the streaming thread";
}

V4l2Stream::~V4l2Stream() {
  if (streaming_) {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    system_.Ioctl(fd_, VIDIOC_STREAMOFF, &type);
  }
  for (const Buffer& buffer : buffers_) {
    if (buffer.address != nullptr) system_.Unmap(buffer.address, buffer.length);
  }
  if (!buffers_.empty()) {
    v4l2_requestbuffers release{};
    release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    release.memory = V4L2_MEMORY_MMAP;
    system_.Ioctl(fd_, VIDIOC_REQBUFS, &release);
  }
  system_.Close(fd_);
  if (wake_ >= 0) ::close(wake_);
}
