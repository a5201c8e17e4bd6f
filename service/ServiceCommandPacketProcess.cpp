// Running a packet: the byte commands and the JSON commands of the command socket.
#include <json/json.h>

#include "platform/json/JsonMembers.h"
#include "core/utils/JsonText.h"
#include "platform/log/Log.h"
#include "service/CommandContext.h"
#include "service/ServiceCommandPacket.h"
#include "service/devices/DeviceTool.h"
#include "service/input/InputInjector.h"
#include "service/update/ServiceUpdate.h"
#include "service/windows/DesktopShell.h"
#include "service/windows/WindowSwitchController.h"
#include "platform/softap/SoftApLibrary.h"
#include "service/wifi/WiFiControl.h"

namespace {

constexpr uint8_t kStopCommand = 0xFF;
constexpr int kSwitchWindowCommand = 2;
constexpr int kShowDesktopCommand = 6;

enum Act { kWindowAct = 2, kHotspotStartAct = -2, kHotspotStopAct = -4, kEnableDevicesAct = -6 };

bool IsServiceAct(int act) {
  return act == kWindowAct || act == kHotspotStartAct || act == kHotspotStopAct || act == kEnableDevicesAct;
}

int RunWindowCommand(const ServiceCommandPacket& packet) {
  int cmd = 0;
  MemberInt(packet.Json(), "cmd", cmd);
  if (cmd == kSwitchWindowCommand && packet.Key() == "switch_window") {
    WindowSwitchController* controller = WindowSwitchController::Instance();
    controller->Refresh();
    controller->SwitchToNext();
  } else if (cmd == kShowDesktopCommand && !DesktopShell::ShowDesktop()) {
    CLOG(WARNING) << "Show desktop failed. Error code: " << -1;
  }
  return 0;
}

// A start whose name, password or sharing choice is of another type than a string and a boolean
// fails at once: nothing is ended and the library is not called.
bool HotspotMembersUsable(const Json::Value& json) {
  const Json::Value& ssid = json["ssid"];
  const Json::Value& password = json["password"];
  const Json::Value& share = json["share"];
  return ssid.isString() && (password.isNull() || password.isString()) && (share.isNull() || share.isBool());
}

int StartHotspot(const ServiceCommandPacket& packet) {
  if (!packet.Json().isObject() || !HotspotMembersUsable(packet.Json())) {
    CLOG(WARNING) << "a hotspot start without a network name or with members of another type, refused";
    return -1;
  }
  WiFiControl::KillCompetingHotspotPrograms();
  if (packet.Json()["share"].asBool()) {
    CS_AP_EnableICS();
  } else {
    CS_AP_DisableICS();
  }
  const int result = CS_AP_Run(packet.Ssid(), packet.Password());
  if (result == 0) {
    WiFiControl::SetHotspotStarted();
  }
  return result;
}

int EnableDevices(const ServiceCommandPacket& packet) {
  const std::string tool = DeviceTool::DevtoolPath();
  const auto deadline = DeviceTool::Clock::now() + DeviceTool::kCommandLimit;
  for (const std::string& id : DeviceTool::SplitString(packet.Hwid(), ";")) {
    if (!id.empty() && !DeviceTool::RunDevtoolForDevice(tool, id, deadline)) {
      return -1;
    }
  }
  return 1;
}

// A socket address for the log: a path as it is, an abstract one ("\0" first) as "@" and the rest.
std::string AddressForLog(const std::string& address) {
  if (address.empty()) {
    return "(no address)";
  }
  return address[0] == '\0' ? "@" + address.substr(1) : address;
}

}  // namespace

bool ServiceCommandPacket::ProcessBytePacket(CommandContext& context) const {
  const uint8_t command = payload_[0];
  if (command == kStopCommand) {
    context.StopService();
    return true;
  }
  switch (command & 0xF0) {
    case 0x80:
      ServiceUpdate::HandleStep();
      break;
    case 0x90:
    case 0xA0:
    case 0xB0:
      InputInjector::Instance()->HandleByteCommand(*this);
      break;
    default:
      break;
  }
  return true;
}

bool ServiceCommandPacket::ProcessJsonPacket(CommandContext& context) const {
  int act = 0;
  if (!MemberInt(json_, "act", act) || !IsServiceAct(act)) {
    return true;
  }
  // The reply goes back to the socket the command came from, whose owner the kernel vouched for;
  // "rport" named a UDP port, which anyone could have held, and is not read.
  CLOG(INFO) << "act " << act << " reply to " << AddressForLog(replyAddress_);
  int code = 0;
  switch (act) {
    case kWindowAct:
      code = RunWindowCommand(*this);
      break;
    case kHotspotStartAct:
      code = StartHotspot(*this);
      break;
    case kHotspotStopAct:
      code = CS_AP_Stop();
      break;
    default:
      code = EnableDevices(*this);
      break;
  }
  Json::Value reply;
  reply["code"] = code;
  if (!context.SendReplyCommand(StyledJson(reply), replyAddress_)) {
    CLOG(WARNING) << "act " << act << ": the reply could not be sent";
  }
  if (act == kHotspotStopAct && code == 0) {
    WiFiControl::OnWiFiStopped();
  }
  return true;
}
