#include "service/wifi/SoftApLibrary.h"

#include "platform/log/Log.h"

namespace {

constexpr int kNotAvailable = -1;

}  // namespace

int CS_AP_Init(std::string logFolder) {
  CLOG(INFO) << "not available";
  return kNotAvailable;
}

int CS_AP_RegisterSoftAPCallBack(SoftApStoppedCallback callback) {
  CLOG(INFO) << "not available";
  return kNotAvailable;
}

int CS_AP_EnableDHCPServer() {
  CLOG(INFO) << "not available";
  return kNotAvailable;
}

int CS_AP_EnableICS() {
  CLOG(INFO) << "not available";
  return kNotAvailable;
}

int CS_AP_DisableICS() {
  CLOG(INFO) << "not available";
  return kNotAvailable;
}

int CS_AP_Run(std::string ssid, std::string password) {
  CLOG(INFO) << "not available: soft access point " << ssid << " not started";
  return kNotAvailable;
}

int CS_AP_Stop() {
  CLOG(INFO) << "not available";
  return kNotAvailable;
}

int CS_AP_UnInit() {
  CLOG(INFO) << "not available";
  return kNotAvailable;
}
