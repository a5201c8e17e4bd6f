#pragma once

class ServiceCommandPacket;

// Mouse and keyboard input that the main program forwards from the phone (byte commands 0x90 to
// 0xBF). Not available yet: every command is logged and dropped. Command thread only.
class InputInjector {
 public:
  // Made on first use, never destroyed.
  static InputInjector* Instance();
  // False: nothing is injected yet.
  bool HandleByteCommand(const ServiceCommandPacket& packet);
};
