#pragma once

#include <json/json.h>

#include <string>

#include "companions/tests/SimBoardCamera.h"

// Driving the simulated board camera as a teacher would: its photo button, its cable, and what its
// log shows of the program's property traffic.
namespace board_camera_sim {

// A calibration the corrector takes at once: the frame unchanged, mapped onto the whole board.
inline const char kIdentityCalibration[] =
    R"({"K1_V2": 2592, "K2_V2": 2592, "K3_V2": 1296, "K4_V2": 972, "D1_V2": 0, "D2_V2": 0,
        "K1": 1, "K2": 0, "K3": 0, "K4": 0, "K5": 1, "K6": 0, "K7": 0, "K8": 0, "K9": 1,
        "D1": 0, "D2": 0, "D3": 0, "D4": 0})";

inline Json::Value Request(const char* op) {
  Json::Value request;
  request["op"] = op;
  request["device"] = 0;
  return request;
}

// The photo button: the camera raises its backlight-compensation control (8) to 2.
inline bool PressPhotoButton() {
  Json::Value request = Request("set_property");
  request["page"] = "video";
  request["property"] = 8;
  request["value"] = 2;
  return sim_board_camera::Control(request)["ok"].asBool();
}

inline bool Unplug() { return sim_board_camera::Control(Request("unplug"))["ok"].asBool(); }
inline bool Plug() { return sim_board_camera::Control(Request("plug"))["ok"].asBool(); }
inline void ClearLog() { sim_board_camera::Control(Request("clear_log")); }

// How often the program read or wrote `property` since the log was last cleared.
inline int PropertyCalls(const char* call, int property) {
  int count = 0;
  const Json::Value reply = sim_board_camera::Control(Request("log"));
  for (const auto& entry : reply["log"]) {
    if (entry["call"].asString() == call && entry["property"].asInt() == property) ++count;
  }
  return count;
}

// The value the first camera holds for its video `property`; -1 when it cannot be read.
inline int PropertyValue(int property) {
  void* module = ::dlopen(sim_board_camera::LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return -1;
  auto list = reinterpret_cast<decltype(&RQTCam_GetDeviceList)>(::dlsym(module, "RQTCam_GetDeviceList"));
  auto get = reinterpret_cast<decltype(&RQTCam_VideoPropGet)>(::dlsym(module, "RQTCam_VideoPropGet"));
  DeviceRecord device{};
  PropertyRecord record{};
  const bool read = list(&device, 1) == 1 && get(&device, property, &record) == 1;
  ::dlclose(module);
  return read ? record.value : -1;
}

}  // namespace board_camera_sim
