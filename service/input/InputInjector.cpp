#include "service/input/InputInjector.h"

#include "core/notify/Singleton.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualKeyMap.h"
#include "platform/log/Log.h"
#include "service/ServiceCommandPacket.h"

namespace {

using platform::input::Input;
namespace input = platform::input;

enum Action { kLeftDown = 1, kMove, kLeftUp, kClick, kRightDown, kRightUp, kDoubleClick, kWheel };

constexpr uint8_t kKeyDownCommand = 0xB1;
constexpr uint8_t kKeyUpCommand = 0xB2;

uint16_t BigEndian16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

}  // namespace

InputInjector* InputInjector::Instance() { return Singleton<InputInjector>::Instance(); }

bool InputInjector::HandleByteCommand(const ServiceCommandPacket& packet) {
  const uint8_t* payload = packet.Payload().data();
  const uint8_t command = payload[0];
  const uint16_t x = BigEndian16(payload + 1);
  const uint16_t y = BigEndian16(payload + 3);
  switch (command & 0xF0) {
    case 0x90:
      InjectMouse(command, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
      break;
    case 0xA0:
      if ((command & 0x0F) == kWheel) {
        InjectMouse(command, static_cast<int16_t>(x), static_cast<int16_t>(y), true);
      } else {
        InjectMouse(command, x, y, true);
      }
      break;
    case 0xB0:
      if (command == kKeyDownCommand || command == kKeyUpCommand) {
        Key(payload[1], command == kKeyDownCommand);
      }
      break;
    default:
      break;
  }
  return true;
}

void InputInjector::InjectMouse(uint8_t command, int32_t x, int32_t y, bool absolute) {
  const uint32_t move = input::kMouseEventMove | (absolute ? input::kMouseEventAbsolute : 0);
  switch (command & 0x0F) {
    case kLeftDown:
      Mouse(move | input::kMouseEventLeftDown, x, y);
      leftHeld_ = true;
      break;
    case kMove:
      Mouse(move, x, y);
      break;
    case kLeftUp:
      Mouse(move | input::kMouseEventLeftUp, x, y);
      leftHeld_ = false;
      break;
    case kClick:
      Mouse(move | input::kMouseEventLeftDown | input::kMouseEventLeftUp, x, y);
      break;
    case kRightDown:
      Mouse(move | input::kMouseEventRightDown, x, y);
      rightHeld_ = true;
      break;
    case kRightUp:
      Mouse(move | input::kMouseEventRightUp, x, y);
      rightHeld_ = false;
      break;
    case kDoubleClick:
      Mouse(move | input::kMouseEventLeftDown | input::kMouseEventLeftUp, x, y);
      Mouse(move | input::kMouseEventLeftDown | input::kMouseEventLeftUp, x, y);
      break;
    case kWheel:
      Input::MouseEvent(input::kMouseEventWheel, 0, x, y);
      break;
    default:
      break;
  }
}

void InputInjector::Mouse(uint32_t flags, int32_t x, int32_t y) {
  // The phone sends a stream of pointer moves: say it now and then, not for every one.
  LOG_EVERY_N(INFO, 200) << platform::QualifiedFunctionName(__PRETTY_FUNCTION__) << " mouse event " << google::COUNTER
                         << " from the phone";
  Input::MouseEvent(flags, x, y, 0);
}

void InputInjector::Key(uint8_t virtualKey, bool down) {
  if (input::VirtualKeyMap::Keysym(virtualKey) == 0) {
    CLOG(WARNING) << "virtual key " << static_cast<int>(virtualKey) << " has no key, dropped";
    return;
  }
  // Which keys are typed stays out of the log: the phone may be typing a password.
  Input::KeybdEvent(virtualKey, down ? 0 : input::kKeyEventKeyUp);
  if (down) {
    heldKeys_.insert(virtualKey);
  } else {
    heldKeys_.erase(virtualKey);
  }
}

void InputInjector::ReleaseHeld() {
  const std::size_t count = heldKeys_.size() + (leftHeld_ ? 1 : 0) + (rightHeld_ ? 1 : 0);
  if (count == 0) {
    return;
  }
  CLOG(INFO) << "releasing " << count << " keys and buttons the phone left down";
  for (const uint8_t key : heldKeys_) {
    Input::KeybdEvent(key, input::kKeyEventKeyUp);
  }
  heldKeys_.clear();
  if (leftHeld_) {
    Input::MouseEvent(input::kMouseEventLeftUp, 0, 0, 0);
  }
  if (rightHeld_) {
    Input::MouseEvent(input::kMouseEventRightUp, 0, 0, 0);
  }
  leftHeld_ = rightHeld_ = false;
}
