#include "libs/camera/tests/ScriptedUvcCamera.h"

#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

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
