#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/mcu/McuManager.h"

// The panel MCU with its packet frame: FB, main code, sub code, data length, 0, data, zeros to 64
// bytes. Received packets reach the handler on the MCU's receive thread; Send may be called from
// any thread. It registers itself for device arrivals, which cannot be taken back, so it lives
// as long as the process.
class Mcu : public platform::McuManager {
 public:
  using ReceiveHandler = std::function<void(uint8_t mainCode, uint8_t subCode, const std::string& data)>;

  static constexpr unsigned kMaxSendData = 47;
  // The data bytes that follow the five header bytes of a received packet.
  static constexpr unsigned kMaxReceiveData = kPacketSize - 5;

  Mcu();
  ~Mcu() override;

  bool Send(uint8_t mainCode, uint8_t subCode);
  // False at once when `length` exceeds kMaxSendData.
  bool Send(uint8_t mainCode, uint8_t subCode, const uint8_t* data, unsigned length);
  void SetReceiveHandler(ReceiveHandler handler);

 private:
  void RecvMcuData(const unsigned char* data, unsigned length);

  std::mutex handlerMutex_;
  ReceiveHandler handler_;
};
