#include "libs/camera/sim/SimBackend.h"

#include <glog/logging.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>

#include "libs/camera/devices/CropWindow.h"
#include "libs/camera/sim/SimHex.h"
#include "libs/camera/sim/SimStream.h"
#include "libs/camera/sim/SimTone.h"
#include "libs/camera/sound/AudioMonitor.h"
#include "libs/camera/sound/ShutterSound.h"
#include "platform/json/JsonMembers.h"
#include "platform/json/JsonTextReader.h"

namespace {

constexpr const char* kKeyPrefix = "sim:";

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

const char* PageName(CameraBackend::PropertyPage page) {
  return page == CameraBackend::PropertyPage::Video ? "video" : "camera";
}

const char* RequestName(CameraBackend::XuRequest request) {
  switch (request) {
    case CameraBackend::XuRequest::Info:
      return "info";
    case CameraBackend::XuRequest::Default:
      return "default";
    case CameraBackend::XuRequest::Current:
      break;
  }
  return "get";
}

}  // namespace

std::unique_ptr<SimBackend> SimBackend::FromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // One byte more than the reader takes, so that a longer file is refused rather than cut.
  std::string text(JsonTextReader::kMaxBytes + 1, '\0');
  file.read(&text[0], static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  Json::Value scenario;
  if (text.empty() || !JsonTextReader::Parse(text, scenario)) {
    LOG(ERROR) << "SimBackend::FromFile cannot read the camera scenario " << path;
  } else {
    LOG(INFO) << "SimBackend::FromFile simulates the cameras of " << path;
  }
  return std::make_unique<SimBackend>(scenario);
}

SimBackend::SimBackend(const Json::Value& scenario) : usb_(SimScenario::Usb(scenario)) {
  audioInput_ = MemberText(scenario, "audio_input");
  if (audioInput_.empty()) audioInput_ = "Sim Microphone";
  for (SimCamera::Config& config : SimScenario::Devices(scenario)) cameras_.emplace_back(std::move(config));
}

SimCamera* SimBackend::Camera(const std::string& device, std::size_t& index) {
  const std::size_t prefix = std::strlen(kKeyPrefix);
  const std::string number = device.rfind(kKeyPrefix, 0) == 0 ? device.substr(prefix) : std::string();
  const bool digits = std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); });
  if (number.empty() || number.size() > 4 || !digits) return nullptr;
  index = std::stoul(number);
  return index < cameras_.size() && cameras_[index].Present() ? &cameras_[index] : nullptr;
}

SimCamera* SimBackend::Camera(const Json::Value& request, std::size_t& index) {
  int number = -1;
  if (!MemberInt(request, "device", number) || number < 0 || static_cast<std::size_t>(number) >= cameras_.size()) {
    return nullptr;
  }
  index = static_cast<std::size_t>(number);
  return &cameras_[index];
}

std::vector<CameraBackend::VideoInput> SimBackend::VideoInputs() {
  std::vector<VideoInput> inputs;
  for (std::size_t i = 0; i < cameras_.size(); ++i) {
    if (!cameras_[i].Present()) continue;
    inputs.push_back({kKeyPrefix + std::to_string(i), cameras_[i].Settings().name, cameras_[i].Settings().path});
  }
  return inputs;
}

std::vector<uint32_t> SimBackend::ExtensionNodes(const std::string& device) {
  std::size_t index = 0;
  const SimCamera* camera = Camera(device, index);
  return camera == nullptr ? std::vector<uint32_t>() : camera->Settings().nodes;
}

bool SimBackend::XuGet(const std::string& device, const UnitGuid& guid, uint32_t node, uint32_t control,
                       uint8_t* data, std::size_t length, XuRequest request) {
  std::size_t index = 0;
  SimCamera* camera = Camera(device, index);
  bool done = false;
  if (camera != nullptr && request == XuRequest::Current) {
    done = camera->Get(guid, node, control, data, length);
  } else if (camera != nullptr) {
    // Capabilities and defaults: the simulated unit answers with zeros.
    std::fill(data, data + length, 0);
    done = true;
  }
  log_.Add({RequestName(request), index, control, done ? SimHex::Text(data, length) : std::string(), "", 0, 0, done});
  return done;
}

bool SimBackend::XuSet(const std::string& device, const UnitGuid& guid, uint32_t node, uint32_t control,
                       const uint8_t* data, std::size_t length) {
  std::size_t index = 0;
  SimCamera* camera = Camera(device, index);
  const bool done = camera != nullptr && camera->Set(guid, node, control, data, length);
  log_.Add({"set", index, control, SimHex::Text(data, length), "", 0, 0, done});
  return done;
}

CameraBackend::PropertyResult SimBackend::PropertyOf(const std::string& device, PropertyPage page, int32_t property,
                                                     const char* call, SimCamera::Property*& found) {
  std::size_t index = 0;
  SimCamera* camera = Camera(device, index);
  found = camera == nullptr ? nullptr : camera->FindProperty(page, property);
  log_.Add({call, index, static_cast<uint32_t>(property), "", PageName(page), 0, 0, found != nullptr});
  if (camera != nullptr && page == PropertyPage::Camera && !camera->Settings().cameraInterface) {
    return PropertyResult::NoInterface;
  }
  return found == nullptr ? PropertyResult::Failed : PropertyResult::Done;
}

CameraBackend::PropertyResult SimBackend::GetPropertyRange(const std::string& device, PropertyPage page,
                                                           int32_t property, PropertyRange& range) {
  SimCamera::Property* found = nullptr;
  const PropertyResult result = PropertyOf(device, page, property, "range", found);
  if (result == PropertyResult::Done) range = found->range;
  return result;
}

CameraBackend::PropertyResult SimBackend::GetProperty(const std::string& device, PropertyPage page, int32_t property,
                                                      int32_t& value, int32_t& flags) {
  SimCamera::Property* found = nullptr;
  const PropertyResult result = PropertyOf(device, page, property, "property_get", found);
  if (result == PropertyResult::Done) {
    value = found->value;
    flags = found->range.flags;
  }
  return result;
}

CameraBackend::PropertyResult SimBackend::SetProperty(const std::string& device, PropertyPage page, int32_t property,
                                                      int32_t value, int32_t flags) {
  SimCamera::Property* found = nullptr;
  const PropertyResult result = PropertyOf(device, page, property, "property_set", found);
  if (result == PropertyResult::Done) {
    found->value = value;
    found->range.flags = flags;
  }
  return result;
}

std::vector<CameraBackend::VideoFormat> SimBackend::Formats(const std::string& device) {
  std::size_t index = 0;
  const SimCamera* camera = Camera(device, index);
  return camera == nullptr ? std::vector<VideoFormat>() : camera->Settings().formats;
}

bool SimBackend::HasStillPin(const std::string& device) {
  std::size_t index = 0;
  const SimCamera* camera = Camera(device, index);
  return camera != nullptr && camera->Settings().stillPin;
}

std::unique_ptr<CameraBackend::Stream> SimBackend::StartStream(const std::string& device, const VideoFormat& format) {
  std::size_t index = 0;
  const SimCamera* camera = Camera(device, index);
  if (camera == nullptr) return nullptr;
  const auto& formats = camera->Settings().formats;
  const bool offered = std::any_of(formats.begin(), formats.end(), [&](const VideoFormat& offer) {
    return offer.width == format.width && offer.height == format.height && offer.formatCode == format.formatCode;
  });
  if (!offered) return nullptr;
  const auto interval = !format.frameIntervals.empty() && format.frameIntervals[0] > 0
                            ? std::chrono::microseconds(format.frameIntervals[0] / 10)
                            : std::chrono::microseconds(1000000 / camera->Settings().framesPerSecond);
  // The camera crops a format its enabled crop window covers.
  VideoFormat picture = format;
  const std::vector<uint8_t>& crop = camera->Settings().packets.crop;
  const CropWindow window = CropWindow::FromAnswer(crop.data(), crop.size(), false);
  if (window.Covers(format.width, format.height)) {
    picture.width = window.CroppedWidth();
    picture.height = window.CroppedHeight();
  }
  return std::make_unique<SimStream>(picture, interval, camera->PresentFlag(), camera->Settings().jpeg);
}

std::vector<std::string> SimBackend::AudioInputs() { return {audioInput_}; }

std::unique_ptr<CameraBackend::AudioStream> SimBackend::StartAudio(const std::string& name) {
  if (name != audioInput_) return nullptr;
  return std::make_unique<SimTone>();
}

std::vector<CameraBackend::UsbInterface> SimBackend::UsbInterfaces(const std::string& deviceClass) {
  std::vector<UsbInterface> list;
  for (const SimScenario::UsbEntry& entry : usb_) {
    if (Upper(entry.deviceClass) == Upper(deviceClass)) list.push_back(entry.usb);
  }
  return list;
}

bool SimBackend::Control(const Json::Value& request, Json::Value& reply) {
  const std::string op = MemberText(request, "op");
  reply = Json::Value(Json::objectValue);
  if (op == "log") {
    int since = 0;
    MemberInt(request, "since", since);
    reply["count"] = static_cast<Json::UInt64>(log_.Size());
    reply["log"] = log_.ToJson(static_cast<std::size_t>(std::max(since, 0)));
    return true;
  }
  if (op == "clear_log") {
    log_.Clear();
    return true;
  }
  if (op == "shutter_plays") {
    reply["plays"] = static_cast<Json::UInt64>(ShutterSound::Plays());
    return true;
  }
  if (op == "monitor_played") {
    reply["bytes"] = static_cast<Json::UInt64>(AudioMonitor::PlayedBytes());
    return true;
  }
  std::size_t index = 0;
  SimCamera* camera = Camera(request, index);
  if (camera == nullptr) return false;
  int address = 0;
  int value = 0;
  int length = 0;
  if (op == "set_register" && MemberInt(request, "address", address) && MemberInt(request, "value", value)) {
    camera->WriteRegister(static_cast<uint16_t>(address), static_cast<uint16_t>(value));
    return true;
  }
  if (op == "set_property" && MemberInt(request, "property", address) && MemberInt(request, "value", value)) {
    const PropertyPage page = MemberText(request, "page") == "camera" ? PropertyPage::Camera : PropertyPage::Video;
    SimCamera::Property* property = camera->FindProperty(page, address);
    if (property == nullptr) return false;
    property->value = value;
    return true;
  }
  if (op == "unplug" || op == "plug") {
    camera->SetPresent(op == "plug");
    return true;
  }
  if (op == "read" && MemberInt(request, "address", address) && MemberInt(request, "length", length) &&
      address >= 0 && length >= 0) {
    const std::vector<uint8_t> bytes =
        camera->Area(MemberText(request, "area"), static_cast<uint32_t>(address), static_cast<uint32_t>(length));
    reply["bytes"] = SimHex::Text(bytes.data(), bytes.size());
    return true;
  }
  return false;
}
