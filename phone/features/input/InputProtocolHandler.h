#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "phone/hotspot/service/ServiceCommand.h"
#include "phone/link/dispatch/PhoneFeature.h"

class CommandPacket;
class ZLJsonPacket;

// Text and key input from the phone (act 2, byte commands 0x90-0xBF). Text and the editing keys are
// typed into the session here; window switching, the desktop and mouse and key bytes go to the
// elevated service; byte 0xA0 moves the magnified view.
// Reached through Singleton<InputProtocolHandler>::Instance; runs on the packet worker. A JSON
// command to the service blocks that thread until the service answers or the wait ends.
class InputProtocolHandler : public PhoneFeature {
 public:
  const char* Name() const override { return "input"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override { ProcessJsonPacket(packet); }
  void OnByteCommand(const CommandPacket& packet) override { ProcessBytePacket(packet); }

  // Moves the magnified view by the phone's deltas.
  using MagnifierMove = std::function<void(int dx, int dy)>;

  // The service's socket file may be another for tests; empty: the service's own.
  explicit InputProtocolHandler(std::string servicePath = std::string());

  // Before the link starts; without it byte 0xA0 is dropped.
  void UseMagnifier(MagnifierMove move);

  int ProcessJsonPacket(const ZLJsonPacket& packet);
  int ProcessBytePacket(const CommandPacket& packet);

  // A single small letter or digit as its key, anything else through the clipboard and paste.
  void InputText(const std::string& utf8);

 private:
  const std::string servicePath_;
  MagnifierMove moveMagnifier_;
};

// Types the text as Unicode key events, one UTF-16 unit at a time; false when one was not injected.
bool TypeUnicodeText(const std::wstring& text);
