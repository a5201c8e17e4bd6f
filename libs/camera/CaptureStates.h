#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "libs/camera/RQTCam.h"

// The capture state of every open device: 16 entries found by device path, each with its own
// device number (its index). Empty when the library is loaded; used under CameraLock.
class CaptureStates {
 public:
  static constexpr std::size_t kStates = 16;

  struct State {
    bool inUse = false;
    DeviceRecord record{};
    uint16_t deviceNumber = 0;
  };

  static CaptureStates& Instance();

  State* Find(const std::string& path);
  // The first free state, given the device's record, or null when all 16 are in use.
  State* Take(const DeviceRecord& record);
  void Release(State& state);
  void ReleaseAll();

 private:
  CaptureStates();

  std::array<State, kStates> states_;
};
