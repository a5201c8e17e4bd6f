#include "libs/camera/capture/CaptureStates.h"

#include <unistd.h>

#include "libs/camera/RecordText.h"

CaptureStates& CaptureStates::Instance() {
  static CaptureStates states;
  return states;
}

CaptureStates::CaptureStates() { ReleaseAll(); }

StillPhotoSettings CaptureStates::DefaultStillSettings() {
  StillPhotoSettings settings{};
  settings.stillCaptureOn = 1;
  settings.shutterSoundOn = 1;
  settings.jpegQuality = 80;
  char program[4096] = {};
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  std::string folder = length > 0 ? std::string(program, static_cast<std::size_t>(length)) : std::string();
  folder = folder.substr(0, folder.find_last_of('/') + 1) + "Capture";
  RecordText::Write(folder, settings.folder);
  return settings;
}

CaptureStates::State* CaptureStates::Find(const std::string& path) {
  for (State& state : states_) {
    if (state.inUse && RecordText::Read(state.record.devicePath) == path) return &state;
  }
  return nullptr;
}

CaptureStates::State* CaptureStates::Find(const DeviceRecord* device) {
  return device == nullptr ? nullptr : Find(RecordText::Read(device->devicePath));
}

CaptureStates::State* CaptureStates::Take(const DeviceRecord& record) {
  for (State& state : states_) {
    if (!state.inUse) {
      state.inUse = true;
      state.record = record;
      return &state;
    }
  }
  return nullptr;
}

void CaptureStates::Release(State& state) {
  const uint16_t number = state.deviceNumber;
  state = State();
  state.deviceNumber = number;
}

void CaptureStates::ReleaseAll() {
  for (std::size_t i = 0; i < kStates; ++i) {
    states_[i] = State();
    states_[i].deviceNumber = static_cast<uint16_t>(i);
  }
}
