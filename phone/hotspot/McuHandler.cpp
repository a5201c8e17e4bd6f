#include "phone/hotspot/McuHandler.h"

#include <cstdio>

#include "core/notify/Singleton.h"
#include "core/thread/TimerLoop.h"
#include "phone/hotspot/Mcu.h"
#include "platform/log/Log.h"

namespace {

constexpr uint8_t kRequestHotspotState = 0x00;
constexpr uint8_t kHotspotState = 0x01;
constexpr uint8_t kRequestHotspotInfo = 0x02;
constexpr uint8_t kHotspotInfo = 0x03;
constexpr uint8_t kSwitchHotspot = 0x04;
constexpr uint8_t kSwitchResult = 0x05;
constexpr uint8_t kNetworkType = 0x07;
constexpr uint8_t kNetworkState = 0x09;
constexpr uint8_t kCheckBoard = 0x0C;
constexpr uint8_t kBoardModel = 0x0D;
constexpr uint8_t kRequestIp = 0x10;
constexpr uint8_t kIp = 0x11;

constexpr char kPanelBoardModel[] = "NLTQ572_2G_410";

std::string Hex(const std::string& bytes) {
  std::string text;
  char digits[3];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    text += digits;
  }
  return text;
}

}  // namespace

McuHandler::McuHandler() : mcu_(std::make_unique<Mcu>()) {}

McuHandler::~McuHandler() = default;

bool McuHandler::Startup() {
  std::lock_guard<std::mutex> lock(startMutex_);
  if (startCount_ > 0) {
    ++startCount_;
    return true;
  }
  mcu_->SetReceiveHandler(
      [this](uint8_t mainCode, uint8_t subCode, const std::string& data) { HandleMcu(mainCode, subCode, data); });
  if (!mcu_->Start()) {
    CLOG(INFO) << "can't find mcu";
    return false;
  }
  Singleton<TimerLoop>::Instance()->Start();
  CLOG(INFO) << "Timer loop startup";
  startCount_ = 1;
  return true;
}

void McuHandler::SendCommand(uint8_t subCode, const std::string& data) {
  if (!mcu_->Send(kNetMainCode, subCode, reinterpret_cast<const uint8_t*>(data.data()),
                  static_cast<unsigned>(data.size()))) {
    CLOG(WARNING) << "Send mcu command error";
  }
}

void McuHandler::CheckBoard() { SendCommand(kCheckBoard); }

void McuHandler::RequestHotspotState() { SendCommand(kRequestHotspotState); }

void McuHandler::RequestHotspotInfo() { SendCommand(kRequestHotspotInfo); }

void McuHandler::RequestIp() {
  CLOG(INFO) << "Request ip";
  SendCommand(kRequestIp);
}

void McuHandler::OpenHotspot() { SwitchHotspot(1, kOpenTimeoutSeconds); }

void McuHandler::CloseHotspot() { SwitchHotspot(0, closeTimeoutSeconds_.load()); }

void McuHandler::SwitchHotspot(uint8_t on, int timeoutSeconds) {
  const uint64_t timerId =
      Singleton<TimerLoop>::Instance()->AddTimer([this](int) { ControlHotSpotTimeout(); }, 0, timeoutSeconds);
  controlTimerId_.store(timerId);
  SendCommand(kSwitchHotspot, std::string(1, static_cast<char>(on)));
}

void McuHandler::CancelControlTimer() {
  const uint64_t timerId = controlTimerId_.exchange(0);
  if (timerId != 0) {
    Singleton<TimerLoop>::Instance()->RemoveTimer(timerId);
  }
}

void McuHandler::ControlHotSpotTimeout() {
  CLOG(INFO) << "Control mcu hotspot timeout.";
  RequestHotspotState();
}

void McuHandler::HandleMcu(uint8_t mainCode, uint8_t subCode, const std::string& data) {
  // The hotspot info reply carries the board's hotspot password: it is not dumped.
  const bool secret = mainCode == kNetMainCode && subCode == kHotspotInfo;
  CLOG(INFO) << "mainCode:0x" << std::hex << static_cast<int>(mainCode) << ", subCode:0x" << static_cast<int>(subCode)
             << std::dec << ", data:" << (secret ? std::string("(hidden)") : Hex(data));
  if (mainCode == kNetMainCode) {
    HandleMcuNetInfo(subCode, data);
  }
}

void McuHandler::HandleMcuNetInfo(uint8_t subCode, const std::string& data) {
  const int first = data.empty() ? 0 : static_cast<unsigned char>(data[0]);
  switch (subCode) {
    case kHotspotState:
      CLOG(INFO) << "hotspot state changed:" << first;
      CancelControlTimer();
      if (first <= 2) {
        emit hotspotStateNotify(first);
        if (first == 1) {
          RequestHotspotInfo();
        }
      }
      break;
    case kHotspotInfo: {
      const std::size_t split = data.find('\0');
      if (split == std::string::npos || split == 0 || split + 1 == data.size()) {
        CLOG(WARNING) << "incomplete hotspot info dropped";
        break;
      }
      const std::string ssid = data.substr(0, split);
      const std::string password = data.substr(split + 1);
      CLOG(INFO) << "receive ssid:" << ssid << " , password:" << (password.empty() ? "" : "set");
      emit hotspotInfoNotify(QString::fromStdString(ssid), QString::fromStdString(password));
      break;
    }
    case kSwitchResult:
      if (first == 0) {
        CancelControlTimer();
        emit controlHotspotFailed();
      }
      break;
    case kNetworkType:
      if (first <= 1) {
        CLOG(INFO) << "receive network type:" << first;
        emit networkTypeNotify(first);
      }
      break;
    case kNetworkState:
      if (first <= 3) {
        CLOG(INFO) << "network state change:" << first;
        emit networkStateNotify(first);
      }
      break;
    case kBoardModel:
      emit fTypeNotify(data == kPanelBoardModel);
      break;
    case kIp:
      CLOG(INFO) << "receive ip:" << data;
      emit ipNotify(QString::fromStdString(data));
      break;
    default:
      break;
  }
}
