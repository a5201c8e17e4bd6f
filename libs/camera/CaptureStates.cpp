#include "libs/camera/CaptureStates.h"

#include "libs/camera/RecordText.h"

CaptureStates& CaptureStates::Instance() {
  static CaptureStates states;
  return states;
}

CaptureStates::CaptureStates() { ReleaseAll(); }

CaptureStates::State* CaptureStates::Find(const std::string& path) {
  for (State& state : states_) {
    if (state.inUse && RecordText::Read(state.record.devicePath) == path) return &state;
  }
  return nullptr;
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
