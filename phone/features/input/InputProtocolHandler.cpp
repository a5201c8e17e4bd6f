#include "phone/features/input/InputProtocolHandler.h"

#include <json/json.h>

#include <utility>
#include <vector>

#include "core/utils/CommonUtils.h"
#include "platform/json/JsonMembers.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

using platform::input::Input;
using platform::input::KeyEvent;
using platform::input::kKeyEventKeyUp;
using platform::input::kKeyEventUnicode;

namespace {

constexpr int kAct = 2;
constexpr uint8_t kVirtualKeyV = 86;

void PressAndRelease(uint8_t virtualKey) {
  Input::KeybdEvent(virtualKey, 0);
  Input::KeybdEvent(virtualKey, kKeyEventKeyUp);
}

void TapKey(uint8_t virtualKey) {
  Input::SendInput({KeyEvent{virtualKey, 0, 0}, KeyEvent{virtualKey, 0, kKeyEventKeyUp}});
}

int16_t SignedBigEndian16(const uint8_t* bytes) { return static_cast<int16_t>((bytes[0] << 8) | bytes[1]); }

}  // namespace

bool TypeUnicodeText(const std::wstring& text) {
  for (const char16_t unit : platform::TextCodec::Utf8ToUtf16(platform::TextCodec::WideToUtf8(text))) {
    const std::vector<KeyEvent> events = {KeyEvent{0, unit, kKeyEventUnicode},
                                          KeyEvent{0, unit, kKeyEventUnicode | kKeyEventKeyUp}};
    if (Input::SendInput(events) < events.size()) {
      CLOG(WARNING) << "typing stopped: a key was not injected";
      return false;
    }
  }
  return true;
}

InputProtocolHandler::InputProtocolHandler(std::string servicePath) : servicePath_(std::move(servicePath)) {}

void InputProtocolHandler::UseMagnifier(MagnifierMove move) { moveMagnifier_ = std::move(move); }

void InputProtocolHandler::InputText(const std::string& utf8) {
  if (utf8.size() == 1) {
    const char c = utf8[0];
    if (c >= 'a' && c <= 'z') {
      PressAndRelease(static_cast<uint8_t>(c - 32));
      return;
    }
    if (c >= '0' && c <= '9') {
      PressAndRelease(static_cast<uint8_t>(c));
      return;
    }
  }
  // Text that is not valid UTF-8 converts to nothing and is not pasted.
  const std::wstring wide = CommonUtils::Utf8ToWide(utf8);
  if (wide.empty()) {
    return;
  }
  if (!Input::SetClipboardText(CommonUtils::WideToUtf8(wide))) {
    return;
  }
  Input::KeybdEvent(platform::input::kVirtualKeyControl, 0);
  Input::KeybdEvent(kVirtualKeyV, 0);
  Input::KeybdEvent(kVirtualKeyV, kKeyEventKeyUp);
  Input::KeybdEvent(platform::input::kVirtualKeyControl, kKeyEventKeyUp);
}

int InputProtocolHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  if (packet.GetAct() != kAct) {
    return 0;
  }
  const Json::Value& value = packet.Value();
  switch (packet.GetCmd()) {
    case 1:
      InputText(MemberText(value, "string"));
      break;
    case 2:
    case 6: {
      Json::Value reply;
      SendServiceJsonCommand(value, reply, servicePath_, ServiceReplyTimeout());
      break;
    }
    case 3:
      TypeUnicodeText(CommonUtils::Utf8ToWide(MemberText(value, "string")));
      break;
    case 4:
      TapKey(platform::input::kVirtualKeyBack);
      break;
    case 5:
      TapKey(platform::input::kVirtualKeyReturn);
      break;
    default:
      break;
  }
  return 0;
}

int InputProtocolHandler::ProcessBytePacket(const CommandPacket& packet) {
  if (packet.Length() < 1) {
    return 0;
  }
  const uint8_t code = packet.Payload()[0];
  if (code == 0xA0) {
    if (packet.Length() < 5) {
      CLOG(WARNING) << "magnifier move without its deltas, dropped";
      return 0;
    }
    if (!moveMagnifier_) {
      CLOG(WARNING) << "no magnifier was given; move dropped";
      return 0;
    }
    moveMagnifier_(SignedBigEndian16(packet.Payload() + 1), SignedBigEndian16(packet.Payload() + 3));
  } else if ((code >> 4) == 0x9 || (code >> 4) == 0xA || (code >> 4) == 0xB) {
    ForwardByteCommandToService(packet, servicePath_);
  }
  return 0;
}

PhoneFeature::Claims InputProtocolHandler::Takes() const { return {{{2, {}}}, {{0x90, 0xBF}}}; }
