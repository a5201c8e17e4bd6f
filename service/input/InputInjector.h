#pragma once

#include <cstdint>
#include <set>

class ServiceCommandPacket;

// Mouse and keyboard input that the main program forwards from the phone (byte commands 0x90 to
// 0xBF), injected into the session through platform/input. It remembers the keys and buttons it
// pressed and has not released, because the X server keeps them down after this process is gone.
// Command thread only; ReleaseHeld runs at the shut-down, after that thread has ended.
class InputInjector {
 public:
  // Made on first use, never destroyed.
  static InputInjector* Instance();

  // 0x9_ relative and 0xA_ absolute mouse actions, 0xB1 key down, 0xB2 key up; anything else
  // (and a key code without a key) does nothing. Bytes the datagram lacked read as zero. Always true.
  bool HandleByteCommand(const ServiceCommandPacket& packet);
  // The action in the low nibble of `command`: 1 left down, 2 move, 3 left up, 4 click, 5 right
  // down, 6 right up, 7 double click (each after a move to x, y), 8 the wheel by y; others nothing.
  void InjectMouse(uint8_t command, int32_t x, int32_t y, bool absolute);
  // Releases every key and button still held down from the phone.
  void ReleaseHeld();

 private:
  void Key(uint8_t virtualKey, bool down);
  void Mouse(uint32_t flags, int32_t x, int32_t y);

  std::set<uint8_t> heldKeys_;
  bool leftHeld_ = false;
  bool rightHeld_ = false;
};
