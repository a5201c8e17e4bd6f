#include "libs/camera/devices/PacketChannel.h"

#include <chrono>
#include <thread>

#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"

namespace {

constexpr int kTries = 5;
constexpr auto kRetryPause = std::chrono::milliseconds(300);
constexpr uint16_t kNotReadyWord = 0xFFFF;

uint16_t BigEndian16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

uint16_t Sum(const PacketChannel::Packet& packet) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < 38; ++i) sum += packet[i];
  return static_cast<uint16_t>(sum);
}

}  // namespace

PacketChannel::Packet PacketChannel::Command(uint8_t b0, uint8_t code, uint8_t sub, uint8_t argument) {
  Packet packet{};
  packet[0] = b0;
  packet[1] = code;
  packet[2] = sub;
  packet[3] = argument;
  return packet;
}

void PacketChannel::Seal(Packet& packet) {
  const uint16_t sum = Sum(packet);
  packet[38] = static_cast<uint8_t>(sum >> 8);
  packet[39] = static_cast<uint8_t>(sum & 0xFF);
}

bool PacketChannel::CheckSum(const Packet& packet) { return BigEndian16(&packet[38]) == Sum(packet); }

uint16_t PacketChannel::Status(const Packet& packet) { return BigEndian16(&packet[36]); }

uint32_t PacketChannel::Control(uint32_t variant) { return variant == 4 || variant == 5 ? 27 : 25; }

bool PacketChannel::Exchange(Packet& packet) {
  packet[36] = packet[37] = 0;
  Seal(packet);
  const uint32_t control = Control(unit_.Context().variant);
  if (!unit_.Set(control, packet.data(), packet.size())) return false;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    Packet answer{};
    if (!unit_.Get(control, answer.data(), answer.size())) {
      LastError::Set(RQTCAM_ERR_TRANSFER);
    } else if (BigEndian16(&answer[38]) == kNotReadyWord) {
      LastError::Set(RQTCAM_ERR_NOT_READY);
    } else if (!CheckSum(answer)) {
      LastError::Set(RQTCAM_ERR_TRANSFER);
    } else {
      packet = answer;
      LastError::Set(Status(answer));
      return Status(answer) == 0;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  return false;
}
