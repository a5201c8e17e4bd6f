#include "libs/camera/v4l2/V4l2Backend.h"

#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>

#include "libs/camera/devices/UsbInterfaceList.h"
#include "libs/camera/sound/AlsaAudioInput.h"
#include "libs/camera/v4l2/UvcDescriptors.h"
#include "libs/camera/v4l2/V4l2Controls.h"
#include "libs/camera/v4l2/V4l2Stream.h"

namespace {

constexpr const char* kVideoInterfaceClass = "0e";

uint8_t QueryOf(CameraBackend::XuRequest request) {
  switch (request) {
    case CameraBackend::XuRequest::Info:
      return UVC_GET_INFO;
    case CameraBackend::XuRequest::Default:
      return UVC_GET_DEF;
    case CameraBackend::XuRequest::Current:
      break;
  }
  return UVC_GET_CUR;
}

// The format code and bit count of the pixel formats a grabber can take.
bool FormatCodeOf(uint32_t pixelFormat, uint16_t& code, uint16_t& bitCount) {
  switch (pixelFormat) {
    case V4L2_PIX_FMT_MJPEG:
      code = 1;
      bitCount = 24;
      return true;
    case V4L2_PIX_FMT_YUYV:
      code = 2;
      bitCount = 16;
      return true;
    case V4L2_PIX_FMT_BGR24:
      code = 0;
      bitCount = 24;
      return true;
  }
  return false;
}

std::string CardText(const v4l2_capability& capability) {
  const char* card = reinterpret_cast<const char*>(capability.card);
  return std::string(card, strnlen(card, sizeof capability.card));
}

}  // namespace

V4l2Backend::OpenNode::OpenNode(V4l2System& system, const std::string& device)
    : system_(system), fd_(ValidKey(device) ? system.Open("/dev/" + device) : -1) {}

V4l2Backend::OpenNode::~OpenNode() {
  if (fd_ >= 0) system_.Close(fd_);
}

bool V4l2Backend::OpenNode::Ioctl(unsigned long request, void* argument) const {
  return fd_ >= 0 && system_.Ioctl(fd_, request, argument) == 0;
}

V4l2Backend::V4l2Backend(V4l2System& system, std::string sysfsRoot) : system_(system), sysfs_(std::move(sysfsRoot)) {}

bool V4l2Backend::ValidKey(const std::string& device) {
  return device.rfind("video", 0) == 0 && device.size() > 5 && device.size() < 12 &&
         std::all_of(device.begin() + 5, device.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<CameraBackend::VideoInput> V4l2Backend::VideoInputs() {
  std::vector<VideoInput> inputs;
  for (const std::string& node : sysfs_.VideoNodes()) {
    OpenNode fd(system_, node);
    v4l2_capability capability{};
    if (!fd.Ioctl(VIDIOC_QUERYCAP, &capability)) continue;
    const uint32_t caps =
        capability.capabilities & V4L2_CAP_DEVICE_CAPS ? capability.device_caps : capability.capabilities;
    if ((caps & V4L2_CAP_VIDEO_CAPTURE) == 0) continue;
    const std::string folder = sysfs_.NodeInterface(node);
    inputs.push_back({node, CardText(capability), folder.empty() ? std::string() : sysfs_.InterfacePath(folder)});
  }
  return inputs;
}

std::vector<uint32_t> V4l2Backend::ExtensionNodes(const std::string& device) {
  const std::string folder = ValidKey(device) ? sysfs_.NodeInterface(device) : std::string();
  if (folder.empty()) return {};
  const std::vector<uint8_t> bytes = V4l2Sysfs::Descriptors(folder);
  std::vector<uint32_t> nodes;
  for (const UvcDescriptors::ExtensionUnit& unit : UvcDescriptors::ExtensionUnits(bytes.data(), bytes.size())) {
    nodes.push_back(unit.unitId);
  }
  return nodes;
}

bool V4l2Backend::UnitHasGuid(const std::string& device, const UnitGuid& guid, uint32_t node) {
  const std::string folder = ValidKey(device) ? sysfs_.NodeInterface(device) : std::string();
  if (folder.empty()) return false;
  const std::vector<uint8_t> bytes = V4l2Sysfs::Descriptors(folder);
  for (const UvcDescriptors::ExtensionUnit& unit : UvcDescriptors::ExtensionUnits(bytes.data(), bytes.size())) {
    if (unit.unitId == node && unit.guid == guid) return true;
  }
  return false;
}

uint16_t V4l2Backend::ControlLength(const OpenNode& fd, uint32_t node, uint32_t control) {
  uint8_t length[2] = {};
  uvc_xu_control_query query{};
  query.unit = static_cast<uint8_t>(node);
  query.selector = static_cast<uint8_t>(control);
  query.query = UVC_GET_LEN;
  query.size = sizeof length;
  query.data = length;
  if (!fd.Ioctl(UVCIOC_CTRL_QUERY, &query)) return 0;
  return static_cast<uint16_t>(length[0] | length[1] << 8);
}

bool V4l2Backend::XuGet(const std::string& device, const UnitGuid& guid, uint32_t node, uint32_t control,
                        uint8_t* data, std::size_t length, XuRequest request) {
  if (node > 0xFF || control > 0xFF || !UnitHasGuid(device, guid, node)) return false;
  OpenNode fd(system_, device);
  // The information query answers one byte whatever the control's length.
  const uint16_t size = request == XuRequest::Info ? 1 : ControlLength(fd, node, control);
  if (size == 0) return false;
  std::vector<uint8_t> answer(size);
  uvc_xu_control_query query{};
  query.unit = static_cast<uint8_t>(node);
  query.selector = static_cast<uint8_t>(control);
  query.query = QueryOf(request);
  query.size = size;
  query.data = answer.data();
  if (!fd.Ioctl(UVCIOC_CTRL_QUERY, &query)) return false;
  std::fill(data, data + length, 0);
  std::copy_n(answer.begin(), std::min<std::size_t>(length, size), data);
  return true;
}

bool V4l2Backend::XuSet(const std::string& device, const UnitGuid& guid, uint32_t node, uint32_t control,
                        const uint8_t* data, std::size_t length) {
  if (node > 0xFF || control > 0xFF || !UnitHasGuid(device, guid, node)) return false;
  OpenNode fd(system_, device);
  const uint16_t size = ControlLength(fd, node, control);
  // A shorter transfer is padded with zeros to the control's length; a longer one is refused.
  if (size == 0 || length > size) return false;
  std::vector<uint8_t> bytes(size, 0);
  std::copy_n(data, length, bytes.begin());
  uvc_xu_control_query query{};
  query.unit = static_cast<uint8_t>(node);
  query.selector = static_cast<uint8_t>(control);
  query.query = UVC_SET_CUR;
  query.size = size;
  query.data = bytes.data();
  return fd.Ioctl(UVCIOC_CTRL_QUERY, &query);
}

bool V4l2Backend::GetControl(const OpenNode& fd, uint32_t id, int32_t& value) {
  v4l2_control control{};
  control.id = id;
  if (!fd.Ioctl(VIDIOC_G_CTRL, &control)) return false;
  value = control.value;
  return true;
}

CameraBackend::PropertyResult V4l2Backend::GetPropertyRange(const std::string& device, PropertyPage page,
                                                            int32_t property, PropertyRange& range) {
  const V4l2Controls::Mapping mapping = V4l2Controls::For(page, property);
  OpenNode fd(system_, device);
  v4l2_queryctrl query{};
  query.id = mapping.control;
  if (mapping.control == 0 || !fd.Ioctl(VIDIOC_QUERYCTRL, &query) || (query.flags & V4L2_CTRL_FLAG_DISABLED)) {
    return PropertyResult::Failed;
  }
  v4l2_queryctrl automatic{};
  automatic.id = mapping.automatic;
  const bool hasAutomatic = mapping.automatic != 0 && fd.Ioctl(VIDIOC_QUERYCTRL, &automatic) &&
                            (automatic.flags & V4L2_CTRL_FLAG_DISABLED) == 0;
  range.minimum = query.minimum;
  range.maximum = query.maximum;
  range.step = query.step;
  range.defaultValue = query.default_value;
  range.flags = hasAutomatic ? 3 : 2;
  return PropertyResult::Done;
}

CameraBackend::PropertyResult V4l2Backend::GetProperty(const std::string& device, PropertyPage page, int32_t property,
                                                       int32_t& value, int32_t& flags) {
  const V4l2Controls::Mapping mapping = V4l2Controls::For(page, property);
  OpenNode fd(system_, device);
  if (mapping.control == 0 || !GetControl(fd, mapping.control, value)) return PropertyResult::Failed;
  int32_t automatic = 0;
  const bool on = mapping.automatic != 0 && GetControl(fd, mapping.automatic, automatic) &&
                  V4l2Controls::IsAutomatic(mapping.automatic, automatic);
  flags = on ? 1 : 2;
  return PropertyResult::Done;
}

CameraBackend::PropertyResult V4l2Backend::SetProperty(const std::string& device, PropertyPage page, int32_t property,
                                                       int32_t value, int32_t flags) {
  const V4l2Controls::Mapping mapping = V4l2Controls::For(page, property);
  OpenNode fd(system_, device);
  if (mapping.control == 0 || !fd.Ok()) return PropertyResult::Failed;
  const bool automatic = (flags & 1) != 0;
  if (mapping.automatic != 0) {
    v4l2_control mode{};
    mode.id = mapping.automatic;
    mode.value = V4l2Controls::AutomaticValue(mapping.automatic, automatic);
    // Flag 1 asks for the automatic mode: the camera then chooses the value itself.
    if (!fd.Ioctl(VIDIOC_S_CTRL, &mode) && automatic) return PropertyResult::Failed;
    if (automatic) return PropertyResult::Done;
  }
  v4l2_control control{};
  control.id = mapping.control;
  control.value = value;
  return fd.Ioctl(VIDIOC_S_CTRL, &control) ? PropertyResult::Done : PropertyResult::Failed;
}

std::vector<CameraBackend::VideoFormat> V4l2Backend::Formats(const std::string& device) {
  OpenNode fd(system_, device);
  std::vector<VideoFormat> formats;
  v4l2_fmtdesc description{};
  description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  for (description.index = 0; fd.Ioctl(VIDIOC_ENUM_FMT, &description); ++description.index) {
    VideoFormat format;
    if (!FormatCodeOf(description.pixelformat, format.formatCode, format.bitCount)) continue;
    v4l2_frmsizeenum size{};
    size.pixel_format = description.pixelformat;
    for (size.index = 0; fd.Ioctl(VIDIOC_ENUM_FRAMESIZES, &size) && size.type == V4L2_FRMSIZE_TYPE_DISCRETE;
         ++size.index) {
      format.width = size.discrete.width;
      format.height = size.discrete.height;
      format.frameIntervals = FrameIntervals(fd, description.pixelformat, format.width, format.height);
      formats.push_back(format);
    }
  }
  return formats;
}

std::vector<int64_t> V4l2Backend::FrameIntervals(const OpenNode& fd, uint32_t pixelFormat, uint32_t width,
                                                 uint32_t height) {
  std::vector<int64_t> intervals;
  v4l2_frmivalenum interval{};
  interval.pixel_format = pixelFormat;
  interval.width = width;
  interval.height = height;
  for (interval.index = 0; fd.Ioctl(VIDIOC_ENUM_FRAMEINTERVALS, &interval) &&
                           interval.type == V4L2_FRMIVAL_TYPE_DISCRETE && interval.discrete.denominator != 0;
       ++interval.index) {
    intervals.push_back(static_cast<int64_t>(interval.discrete.numerator) * 10000000 / interval.discrete.denominator);
  }
  return intervals;
}

std::unique_ptr<CameraBackend::Stream> V4l2Backend::StartStream(const std::string& device,
                                                                const VideoFormat& format) {
  const int fd = ValidKey(device) ? system_.Open("/dev/" + device) : -1;
  if (fd < 0) return nullptr;
  return V4l2Stream::Start(system_, fd, format);
}

std::vector<std::string> V4l2Backend::AudioInputs() { return AlsaAudioInput::Names(); }

std::unique_ptr<CameraBackend::AudioStream> V4l2Backend::StartAudio(const std::string& name) {
  return AlsaAudioInput::Open(name);
}

std::vector<CameraBackend::UsbInterface> V4l2Backend::UsbInterfaces(const std::string& deviceClass) {
  std::vector<UsbInterface> list;
  // Only the video class has a USB interface class of its own here.
  if (deviceClass != UsbInterfaceList::kVideoClass) return list;
  for (const std::string& folder : sysfs_.Interfaces(kVideoInterfaceClass)) {
    const std::string path = sysfs_.InterfacePath(folder);
    if (path.empty()) continue;
    list.push_back({path, V4l2Sysfs::FriendlyName(folder), V4l2Sysfs::HardwareId(folder), 1});
  }
  return list;
}
