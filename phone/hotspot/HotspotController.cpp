#include "phone/hotspot/HotspotController.h"

#include "platform/log/Log.h"

bool HotspotController::Init() {
  CLOG(WARNING) << "not available";
  return false;
}

std::string HotspotController::GetSsid() {
  CLOG(WARNING) << "not available";
  return std::string();
}

std::string HotspotController::GetPassword() {
  CLOG(WARNING) << "not available";
  return std::string();
}

int HotspotController::GetHotspotState() {
  CLOG(WARNING) << "not available";
  return kClosed;
}

void HotspotController::OpenHotspot(bool reportFailure) { CLOG(WARNING) << "not available"; }

void HotspotController::CloseHotspot() { CLOG(WARNING) << "not available"; }
