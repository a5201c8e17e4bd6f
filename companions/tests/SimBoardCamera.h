#pragma once

#include <dlfcn.h>
#include <json/json.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/json/JsonTextReader.h"
#include "libs/camera/RQTCam.h"
#include "platform/paths/KnownFolders.h"

// The simulated board camera the camera utilities find through the camera library: a scenario
// file named by CORVANE_CAMERA_SIM, and the library's control of its cameras.
namespace sim_board_camera {

inline std::string LibraryPath() { return std::string(CORVANE_BINARY_DIR) + "/lib/libRQTCam_Tavix.so"; }

inline Json::Value Format(int width, int height, const char* format = "MJPG") {
  Json::Value f;
  f["width"] = width;
  f["height"] = height;
  f["format"] = format;
  return f;
}

inline Json::Value Property(int value, int max) {
  Json::Value p;
  p["min"] = 0;
  p["max"] = max;
  p["step"] = 1;
  p["default"] = 0;
  p["value"] = value;
  p["flags"] = 2;
  return p;
}

// A camera with the given identity and formats, the EEPROM a register window of 3584 bytes
// (a "PH" chip of family 0xA2) unless `chip` says otherwise, and the hue, sharpness and photo-button properties.
inline Json::Value Camera(const std::string& name, int vendor, int product, std::vector<Json::Value> formats,
                          const char* chip = "PH") {
  Json::Value camera;
  camera["name"] = name;
  camera["vid"] = vendor;
  camera["pid"] = product;
  camera["chip"] = chip;
  camera["family"] = std::string(chip) == "PH" ? 0xA2 : 0xD4;
  camera["fps"] = 20;
  for (auto& f : formats) camera["formats"].append(f);
  camera["properties"]["video"]["2"] = Property(0, 1);
  camera["properties"]["video"]["4"] = Property(50, 100);
  camera["properties"]["video"]["8"] = Property(0, 2);
  return camera;
}

inline Json::Value BoardCamera(const std::string& name = "板书相机") {
  return Camera(name, 0x1BCF, 1, {Format(2592, 1944), Format(1920, 1080)});
}

// Writes the scenario and names it for the camera library, which reads it when first used.
inline void UseScenario(const std::vector<Json::Value>& cameras) {
  Json::Value scenario;
  for (const auto& c : cameras) scenario["devices"].append(c);
  const std::string path = platform::KnownFolders::UserTemp() + "/sim-board-camera.json";
  std::ofstream(path, std::ios::trunc) << scenario.toStyledString();
  ::setenv("CORVANE_CAMERA_SIM", path.c_str(), 1);
}

// One control request to the loaded library's simulated cameras; null when refused.
inline Json::Value Control(const Json::Value& request) {
  void* module = ::dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  Json::Value reply;
  if (module == nullptr) return reply;
  auto control = reinterpret_cast<decltype(&RQTCamSim_Control)>(::dlsym(module, "RQTCamSim_Control"));
  std::vector<char> buffer(1 << 20);
  const std::string text = request.toStyledString();
  const uint32_t length = control(text.c_str(), buffer.data(), static_cast<uint32_t>(buffer.size()));
  ::dlclose(module);
  if (length > 0) JsonTextReader::Parse(std::string(buffer.data(), length), reply);
  return reply;
}

// Adds a preview-stream callback to the first camera the loaded library lists, beside the
// callback of whoever opened it; false when refused.
inline bool AddPreviewCallback(StreamCallback callback) {
  void* module = ::dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return false;
  auto list = reinterpret_cast<decltype(&RQTCam_GetDeviceList)>(::dlsym(module, "RQTCam_GetDeviceList"));
  auto add = reinterpret_cast<decltype(&RQTCam_AddVideoDataFilter)>(::dlsym(module, "RQTCam_AddVideoDataFilter"));
  DeviceRecord device{};
  const VideoDataFilter filter{callback, 1};
  const bool added = list(&device, 1) == 1 && add(&device, &filter) == 1;
  ::dlclose(module);
  return added;
}

// The property writes the cameras saw, as "device:property=value".
inline std::vector<std::string> PropertyWrites() {
  Json::Value request;
  request["op"] = "log";
  std::vector<std::string> writes;
  const Json::Value reply = Control(request);
  for (const auto& entry : reply["log"]) {
    if (entry["call"].asString() == "property_set") {
      writes.push_back(std::to_string(entry["device"].asInt()) + ":" + std::to_string(entry["property"].asInt()) + "=" +
                       std::to_string(entry["value"].asInt()));
    }
  }
  return writes;
}

}  // namespace sim_board_camera
