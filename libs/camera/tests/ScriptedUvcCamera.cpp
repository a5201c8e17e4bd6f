#include "libs/camera/tests/ScriptedUvcCamera.h"

#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kCaptureFd = 40;
constexpr int kMetadataFd = 41;
const uint8_t kVendorGuid[16] = {0x99, 0x1D, 0x5A, 0x7D, 0x32, 0x5B, 0x8B, 0x42,
                                 0x8C, 0xAD, 0x67, 0x1B, 0x8A, 0x65, 0xF3, 0x7A};
constexpr std::size_t kBufferBytes = 1 << 16;
constexpr long kBufferSpacing = 4096;

// The scripted formats: pixel format, width, height, frame intervals as 1/n seconds.
struct ScriptedFormat {
  uint32_t pixelFormat;
  uint32_t width;
  uint32_t height;
  std::vector<uint32_t> rates;
};
const ScriptedFormat kScriptedFormats[] = {{V4L2_PIX_FMT_MJPEG, 2592, 1944, {10, 5}},
                                           {V4L2_PIX_FMT_H264, 1920, 1080, {30}},
                                           {V4L2_PIX_FMT_MJPEG, 1920, 1080, {30}},
                                           {V4L2_PIX_FMT_YUYV, 640, 480, {30}}};

const uint8_t kOtherGuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void WriteFile(const fs::path& file, const std::string& text) { std::ofstream(file) << text << "\n"; }

std::vector<uint8_t> ExtensionUnitDescriptor(uint8_t unit, const uint8_t (&guid)[16]) {
  std::vector<uint8_t> d = {0, 0x24, 0x06, unit};
  d.insert(d.end(), guid, guid + 16);
  d.insert(d.end(), {2, 1, 2, 1, 0x03, 0});
  d[0] = static_cast<uint8_t>(d.size());
  return d;
}

}  // namespace

std::vector<uint8_t> ScriptedUvcCamera::Descriptors() {
  std::vector<uint8_t> bytes = {18, 1, 0, 2, 0xEF, 2, 1, 64, 0x3F, 0x1B, 0x47, 0x22, 0, 1, 1, 2, 3, 1};
  bytes.insert(bytes.end(), {9, 2, 0, 0, 2, 1, 0, 0x80, 250});
  bytes.insert(bytes.end(), {9, 4, 0, 0, 1, 0x0E, 1, 0, 0});
  for (const auto& unit : {ExtensionUnitDescriptor(kOtherUnitId, kOtherGuid),
                           ExtensionUnitDescriptor(kVendorUnitId, kVendorGuid)}) {
    bytes.insert(bytes.end(), unit.begin(), unit.end());
  }
  // A streaming interface whose MJPEG format descriptor shares the extension unit's subtype.
  bytes.insert(bytes.end(), {9, 4, 1, 0, 0, 0x0E, 2, 0, 0});
  bytes.insert(bytes.end(), {11, 0x24, 0x06, 1, 1, 0, 1, 0, 0, 0, 0});
  return bytes;
}

ScriptedUvcCamera::ScriptedUvcCamera(std::string root, std::string card)
    : root_(std::move(root)), card_(std::move(card)) {
  fs::remove_all(root_);
  const fs::path device = fs::path(root_) / "devices/pci0000:00/0000:00:14.0/usb1/1-1";
  const fs::path control = device / "1-1:1.0";
  for (const char* node : {"video0", "video1"}) {
    fs::create_directories(control / "video4linux" / node);
    fs::create_directory_symlink(control, control / "video4linux" / node / "device");
    fs::create_directories(fs::path(root_) / "class/video4linux");
    fs::create_directory_symlink(control / "video4linux" / node, fs::path(root_) / "class/video4linux" / node);
  }
  WriteFile(device / "idVendor", "1b3f");
  WriteFile(device / "idProduct", "2247");
  WriteFile(device / "bcdDevice", "0100");
  WriteFile(device / "product", card_);
  const std::vector<uint8_t> descriptors = Descriptors();
  std::ofstream(device / "descriptors", std::ios::binary)
      .write(reinterpret_cast<const char*>(descriptors.data()), static_cast<std::streamsize>(descriptors.size()));
  WriteFile(control / "bInterfaceClass", "0e");
  WriteFile(control / "bInterfaceSubClass", "01");
  WriteFile(control / "bInterfaceProtocol", "00");
  WriteFile(control / "interface", card_);
  fs::create_directories(fs::path(root_) / "bus/usb/devices");
  fs::create_directory_symlink(device, fs::path(root_) / "bus/usb/devices/1-1");
  fs::create_directory_symlink(control, fs::path(root_) / "bus/usb/devices/1-1:1.0");

  values_[2] = {0, 0};
  values_[3] = {0, 0};
  values_[17] = {0x05, 0x03};
  values_[27] = std::vector<uint8_t>(40, 0);
  values_[28] = {'D', 'H', 0, 0, 0, 0, 0, 0, 0, 0};
  registers_[0x20FF] = 0xD4;
  controls_[V4L2_CID_SHARPNESS] = 3;
}

int ScriptedUvcCamera::Open(const std::string& node) {
  if (node == "/dev/video0") {
    ++open_;
    return kCaptureFd;
  }
  if (node == "/dev/video1") {
    ++open_;
    return kMetadataFd;
  }
  errno = ENOENT;
  return -1;
}

void ScriptedUvcCamera::Close(int fd) {
  if (fd == kCaptureFd || fd == kMetadataFd) --open_;
}

uint16_t ScriptedUvcCamera::ControlLength(uint8_t selector) const {
  const auto it = values_.find(selector);
  return it == values_.end() ? 0 : static_cast<uint16_t>(it->second.size());
}

int ScriptedUvcCamera::UvcQuery(void* argument) {
  auto* query = static_cast<uvc_xu_control_query*>(argument);
  calls_.push_back({UVCIOC_CTRL_QUERY, query->unit, query->selector, query->query, query->size});
  const uint16_t length = ControlLength(query->selector);
  if (query->unit != kVendorUnitId || length == 0) {
    errno = ENOENT;
    return -1;
  }
  if (query->query == UVC_GET_LEN && query->size == 2) {
    query->data[0] = static_cast<uint8_t>(length & 0xFF);
    query->data[1] = static_cast<uint8_t>(length >> 8);
    return 0;
  }
  // The driver refuses a transfer that is not the control's length.
  if (query->size != length) {
    errno = EINVAL;
    return -1;
  }
  std::vector<uint8_t>& value = values_[query->selector];
  if (query->query == UVC_SET_CUR) {
    value.assign(query->data, query->data + length);
    if (query->selector == 2) registerAddress_ = static_cast<uint16_t>(value[0] | value[1] << 8);
    if (query->selector == 3) registers_[registerAddress_] = static_cast<uint16_t>(value[0] | value[1] << 8);
    return 0;
  }
  if (query->query == UVC_GET_CUR) {
    if (query->selector == 3) {
      const uint16_t word = registers_[registerAddress_];
      value = {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
    }
    std::memcpy(query->data, value.data(), length);
    return 0;
  }
  errno = EINVAL;
  return -1;
}

void ScriptedUvcCamera::ScriptFrames(std::vector<std::vector<uint8_t>> frames, int errorAfter) {
  frames_.assign(frames.begin(), frames.end());
  errorAfter_ = errorAfter;
}

void* ScriptedUvcCamera::Map(int fd, std::size_t length, long offset) {
  const std::size_t index = static_cast<std::size_t>(offset / kBufferSpacing);
  if (fd != kCaptureFd || index >= buffers_.size() || length != kBufferBytes) return nullptr;
  ++mapped_;
  return buffers_[index].data();
}

void ScriptedUvcCamera::Unmap(void*, std::size_t) { --mapped_; }

int ScriptedUvcCamera::Poll(pollfd* fds, nfds_t count) {
  // The camera always has news (a frame or an error); other descriptors are asked for real.
  int ready = 0;
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].fd == kCaptureFd) {
      fds[i].revents = POLLIN;
    } else {
      ::poll(&fds[i], 1, 0);
    }
    if (fds[i].revents != 0) ++ready;
  }
  return ready;
}

int ScriptedUvcCamera::FormatQuery(unsigned long request, void* argument) {
  calls_.push_back({request});
  std::vector<const ScriptedFormat*> sizes;
  if (request == VIDIOC_ENUM_FMT) {
    auto* description = static_cast<v4l2_fmtdesc*>(argument);
    std::vector<uint32_t> pixelFormats;
    for (const auto& format : kScriptedFormats) {
      if (std::find(pixelFormats.begin(), pixelFormats.end(), format.pixelFormat) == pixelFormats.end()) {
        pixelFormats.push_back(format.pixelFormat);
      }
    }
    if (description->index >= pixelFormats.size()) {
      errno = EINVAL;
      return -1;
    }
    description->pixelformat = pixelFormats[description->index];
    return 0;
  }
  if (request == VIDIOC_ENUM_FRAMESIZES) {
    auto* size = static_cast<v4l2_frmsizeenum*>(argument);
    for (const auto& format : kScriptedFormats) {
      if (format.pixelFormat == size->pixel_format) sizes.push_back(&format);
    }
    if (size->index >= sizes.size()) {
      errno = EINVAL;
      return -1;
    }
    size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
    size->discrete.width = sizes[size->index]->width;
    size->discrete.height = sizes[size->index]->height;
    return 0;
  }
  auto* interval = static_cast<v4l2_frmivalenum*>(argument);
  for (const auto& format : kScriptedFormats) {
    if (format.pixelFormat == interval->pixel_format && format.width == interval->width &&
        format.height == interval->height && interval->index < format.rates.size()) {
      interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
      interval->discrete.numerator = 1;
      interval->discrete.denominator = format.rates[interval->index];
      return 0;
    }
  }
  errno = EINVAL;
  return -1;
}

int ScriptedUvcCamera::BufferQuery(unsigned long request, void* argument) {
  if (request == VIDIOC_REQBUFS) {
    auto* buffers = static_cast<v4l2_requestbuffers*>(argument);
    calls_.push_back({request, buffers->count});
    buffers_.assign(buffers->count, std::vector<uint8_t>(kBufferBytes));
    queued_.clear();
    return 0;
  }
  if (request == VIDIOC_STREAMON || request == VIDIOC_STREAMOFF) {
    calls_.push_back({request});
    return 0;
  }
  auto* buffer = static_cast<v4l2_buffer*>(argument);
  if (request == VIDIOC_QUERYBUF || request == VIDIOC_QBUF) {
    calls_.push_back({request, buffer->index});
    if (buffer->index >= buffers_.size()) {
      errno = EINVAL;
      return -1;
    }
    buffer->length = kBufferBytes;
    buffer->m.offset = static_cast<uint32_t>(buffer->index * kBufferSpacing);
    if (request == VIDIOC_QBUF) queued_.push_back(buffer->index);
    return 0;
  }
  calls_.push_back({request});
  if (frames_.empty() || queued_.empty()) {
    errno = frames_.empty() ? errorAfter_ : EAGAIN;
    return -1;
  }
  buffer->index = queued_.front();
  queued_.pop_front();
  const std::vector<uint8_t> frame = frames_.front();
  frames_.pop_front();
  std::copy(frame.begin(), frame.end(), buffers_[buffer->index].begin());
  buffer->bytesused = static_cast<uint32_t>(frame.size());
  return 0;
}

int ScriptedUvcCamera::Ioctl(int fd, unsigned long request, void* argument) {
  if (request == VIDIOC_QUERYCAP) {
    calls_.push_back({request});
    auto* capability = static_cast<v4l2_capability*>(argument);
    std::memset(capability, 0, sizeof *capability);
    std::strncpy(reinterpret_cast<char*>(capability->driver), "uvcvideo", sizeof capability->driver - 1);
    std::strncpy(reinterpret_cast<char*>(capability->card), card_.c_str(), sizeof capability->card - 1);
    capability->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS;
    capability->device_caps = fd == kCaptureFd ? V4L2_CAP_VIDEO_CAPTURE : V4L2_CAP_META_CAPTURE;
    return 0;
  }
  if (fd != kCaptureFd) {
    errno = ENOTTY;
    return -1;
  }
  if (request == UVCIOC_CTRL_QUERY) return UvcQuery(argument);
  if (request == VIDIOC_ENUM_FMT || request == VIDIOC_ENUM_FRAMESIZES || request == VIDIOC_ENUM_FRAMEINTERVALS) {
    return FormatQuery(request, argument);
  }
  if (request == VIDIOC_S_FMT || request == VIDIOC_S_PARM) {
    calls_.push_back({request});
    return 0;
  }
  if (request == VIDIOC_REQBUFS || request == VIDIOC_QUERYBUF || request == VIDIOC_QBUF ||
      request == VIDIOC_DQBUF || request == VIDIOC_STREAMON || request == VIDIOC_STREAMOFF) {
    return BufferQuery(request, argument);
  }
  if (request == VIDIOC_QUERYCTRL) {
    auto* query = static_cast<v4l2_queryctrl*>(argument);
    calls_.push_back({request, query->id});
    if (controls_.count(query->id) == 0) {
      errno = EINVAL;
      return -1;
    }
    query->minimum = 0;
    query->maximum = 7;
    query->step = 1;
    query->default_value = 3;
    query->flags = 0;
    return 0;
  }
  if (request == VIDIOC_G_CTRL || request == VIDIOC_S_CTRL) {
    auto* control = static_cast<v4l2_control*>(argument);
    calls_.push_back({request, control->id, static_cast<uint32_t>(control->value)});
    if (controls_.count(control->id) == 0) {
      errno = EINVAL;
      return -1;
    }
    if (request == VIDIOC_S_CTRL) {
      controls_[control->id] = control->value;
    } else {
      control->value = controls_[control->id];
    }
    return 0;
  }
  errno = ENOTTY;
  return -1;
}
