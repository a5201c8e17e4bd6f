#include <glog/logging.h>
#include <json/json.h>

#include <cstring>
#include <mutex>

#include "libs/camera/CameraLock.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/ActiveBackend.h"
#include "libs/camera/sim/SimBackend.h"
#include "platform/json/JsonTextReader.h"

uint32_t RQTCamSim_Control(const char* request, char* reply, uint32_t replySize) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  SimBackend* sim = ActiveBackend::Sim();
  Json::Value parsed;
  if (sim == nullptr || request == nullptr || !JsonTextReader::Parse(request, request + strlen(request), parsed)) {
    LOG(WARNING) << "RQTCamSim_Control refused: " << (sim == nullptr ? "no simulated camera" : "not a JSON request");
    return 0;
  }
  Json::Value answer;
  if (!sim->Control(parsed, answer)) {
    LOG(WARNING) << "RQTCamSim_Control does not understand the request";
    return 0;
  }
  answer["ok"] = true;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  const std::string text = Json::writeString(writer, answer);
  if (reply != nullptr && text.size() < replySize) std::memcpy(reply, text.c_str(), text.size() + 1);
  return static_cast<uint32_t>(text.size());
}
