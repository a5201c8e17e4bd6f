#include "phone/hotspot/Mcu.h"

#include <cstring>

#include "libs/plugwatch/Plugwatch.h"
#include "platform/log/Log.h"

namespace {
constexpr uint8_t kPacketMark = 0xFB;
}  // namespace

Mcu::Mcu() {
  SetOnRecvDataCallback([this](const unsigned char* data, unsigned length) { RecvMcuData(data, length); });
  Plugwatch::AddDeviceInsertCallBack([this](const std::string& path) { OnAnyHidDevAdd(path); });
  Plugwatch::AddDeviceRemoveCallBack([this](const std::string& path) { OnAnyHidDevRemove(path); });
}

Mcu::~Mcu() {
  std::lock_guard<std::mutex> lock(handlerMutex_);
  handler_ = nullptr;
}

bool Mcu::Send(uint8_t mainCode, uint8_t subCode) { return Send(mainCode, subCode, nullptr, 0); }

bool Mcu::Send(uint8_t mainCode, uint8_t subCode, const uint8_t* data, unsigned length) {
  if (length > kMaxSendData) {
    return false;
  }
  unsigned char packet[kPacketSize] = {};
  packet[0] = kPacketMark;
  packet[1] = mainCode;
  packet[2] = subCode;
  packet[3] = static_cast<unsigned char>(length);
  if (length > 0) {
    std::memcpy(packet + 5, data, length);
  }
  return SendData(packet, kPacketSize) == kPacketSize;
}

void Mcu::SetReceiveHandler(ReceiveHandler handler) {
  std::lock_guard<std::mutex> lock(handlerMutex_);
  handler_ = std::move(handler);
}

void Mcu::RecvMcuData(const unsigned char* data, unsigned length) {
  CLOG(INFO) << "RecvMcuData len:" << length;
  if (length < kPacketSize || data[3] > kMaxReceiveData) {
    CLOG(WARNING) << "dropped a malformed MCU packet (length " << length << ")";
    return;
  }
  const std::string payload(reinterpret_cast<const char*>(data) + 5, data[3]);
  std::lock_guard<std::mutex> lock(handlerMutex_);
  if (handler_) {
    handler_(data[1], data[2], payload);
  }
}
