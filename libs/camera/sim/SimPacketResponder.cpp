#include "libs/camera/sim/SimPacketResponder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kImageSize = 512;
constexpr std::size_t kEepromBlock = 32;
constexpr uint16_t kBadBlock = 0x00E1;

void Seal(SimPacketResponder::Packet& packet) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < 38; ++i) sum += packet[i];
  packet[38] = static_cast<uint8_t>(sum >> 8 & 0xFF);
  packet[39] = static_cast<uint8_t>(sum & 0xFF);
}

void PutStatus(SimPacketResponder::Packet& packet, uint16_t status) {
  packet[36] = static_cast<uint8_t>(status >> 8);
  packet[37] = static_cast<uint8_t>(status & 0xFF);
}

void PutBytes(SimPacketResponder::Packet& packet, const std::vector<uint8_t>& bytes) {
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 36), packet.begin());
}

}  // namespace

SimPacketResponder::SimPacketResponder(Config config) : config_(std::move(config)), eeprom_(kImageSize, 0xFF) {
  std::copy_n(config_.eeprom.begin(), std::min(config_.eeprom.size(), kImageSize), eeprom_.begin());
}

SimPacketResponder::Packet SimPacketResponder::Respond(const Packet& command) {
  Packet answer{};
  const uint8_t code = command[1];
  const uint8_t sub = command[2];
  const uint8_t argument = command[3];
  if (command[0] == 0x04 && code == 0x9F && sub == 0x00) {
    if (argument * kEepromBlock >= kImageSize) {
      PutStatus(answer, kBadBlock);
    } else {
      std::memcpy(answer.data(), &eeprom_[argument * kEepromBlock], kEepromBlock);
    }
  } else if (command[0] == 0x24 && code == 0x1F && sub == 0x02) {
    if (argument * kEepromBlock >= kImageSize) {
      PutStatus(answer, kBadBlock);
    } else {
      std::memcpy(&eeprom_[argument * kEepromBlock], &command[4], kEepromBlock);
    }
  } else if (command[0] == 0x04 && code == 0x9F && sub == 0x01) {
    uint8_t checksum = 0;
    const std::size_t size = std::min<std::size_t>(config_.reportedSize, kImageSize);
    for (std::size_t i = 0; i < size; ++i) checksum ^= eeprom_[i];
    answer[0] = checksum;
  } else if (command[0] == 0x04 && code == 0x9F && sub == 0x03) {
    if (config_.sizeFails) {
      PutStatus(answer, kBadBlock);
    } else {
      answer[0] = static_cast<uint8_t>(config_.reportedSize >> 8 & 0xFF);
      answer[1] = static_cast<uint8_t>(config_.reportedSize & 0xFF);
    }
  } else if (code == 0xC1) {
    PutBytes(answer, config_.stillCrop);
  } else if (code == 0xC3) {
    PutBytes(answer, config_.crop);
  } else {
    const auto vendor = config_.vendor.find(static_cast<uint16_t>(command[0] << 8 | code));
    if (vendor != config_.vendor.end()) PutBytes(answer, vendor->second);
  }
  return answer;
}

void SimPacketResponder::Command(const uint8_t* packet, std::size_t length) {
  Packet command{};
  std::memcpy(command.data(), packet, std::min(length, command.size()));
  answer_ = Respond(command);
  answering_ = true;
  if (!config_.script.empty() && config_.script.front().kind == Scripted::Kind::Status) {
    PutStatus(answer_, static_cast<uint16_t>(config_.script.front().value));
    config_.script.pop_front();
  }
  Seal(answer_);
}

SimPacketResponder::Packet SimPacketResponder::Answer() {
  // Reads before the first command (the channel check of a listing) see no scripted fault.
  if (!answering_ || config_.script.empty() || config_.script.front().kind == Scripted::Kind::Status) {
    return answer_;
  }
  Scripted& fault = config_.script.front();
  Packet answer = answer_;
  if (fault.kind == Scripted::Kind::NotReady) {
    answer[38] = answer[39] = 0xFF;
  } else {
    answer[39] ^= 0x01;
  }
  if (fault.value <= 1) {
    config_.script.pop_front();
  } else {
    --fault.value;
  }
  return answer;
}
