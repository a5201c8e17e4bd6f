#pragma once

#include <array>
#include <cstdint>

#include "platform/airplay/libairplay.h"

// The receiver's configuration for airplay_new_server: the device id, the display description of a
// 1920 x 1080 monitor, and the device name and UUID, made once per process and kept for its life.
struct AirPlayServerConfigMaker {
  static AirPlayServerConfig MakeAirPlayServerConfig();
  // The low bytes of the first six outputs of a default-seeded mt19937: 5C F6 EE 79 2C DF.
  static std::array<uint8_t, 6> DeviceId();
  static const std::array<uint8_t, 256>& Edid();
};
