#include "platform/input/X11Input.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <map>
#include <vector>

#include "platform/input/X11Clipboard.h"
#include "platform/log/Log.h"

namespace platform::input {

namespace {

// Keysyms above this are Unicode characters (X11's "U+" keysyms).
constexpr KeySym kUnicodeKeysymBase = 0x1000000;

KeySym VirtualKeyToKeysym(uint8_t virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    return XK_a + (virtualKey - 'A');  // without Shift the key gives the small letter
  }
  if (virtualKey >= '0' && virtualKey <= '9') {
    return XK_0 + (virtualKey - '0');
  }
  switch (virtualKey) {
    case kVirtualKeyBack:
      return XK_BackSpace;
    case kVirtualKeyReturn:
      return XK_Return;
    case kVirtualKeyControl:
      return XK_Control_L;
    default:
      return NoSymbol;
  }
}

bool IsHighSurrogate(uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

struct X11Input::Connection {
  Display* display = nullptr;
  // Key codes without symbols, each remapped in turn to a character the layout lacks. A target
  // reads the mapping when it handles the event, which may be later, so a code is reused only
  // after the others: the more codes, the further a slow target may lag behind.
  std::vector<KeyCode> spares;
  std::size_t nextSpare = 0;
  std::map<KeySym, KeyCode> mapped;
  KeyCode lastUnicode = 0;
  uint16_t pendingHigh = 0;

  ~Connection() {
    if (display != nullptr) {
      XCloseDisplay(display);
    }
  }

  bool Open() {
    if (display != nullptr) {
      return true;
    }
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      CLOG(WARNING) << "no X display";
      return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
      CLOG(WARNING) << "the X server has no XTest extension";
      XCloseDisplay(display);
      display = nullptr;
      return false;
    }
    FindSpareKeyCodes();
    return true;
  }

  void FindSpareKeyCodes() {
    int low = 0, high = 0;
    XDisplayKeycodes(display, &low, &high);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
    if (map == nullptr) {
      return;
    }
    for (int code = high; code >= low; --code) {
      bool empty = true;
      for (int i = 0; i < perCode && empty; ++i) {
        empty = map[(code - low) * perCode + i] == NoSymbol;
      }
      if (empty) {
        spares.push_back(static_cast<KeyCode>(code));
      }
    }
    XFree(map);
  }

  KeyCode MapSpare(KeySym keysym) {
    const auto known = mapped.find(keysym);
    if (known != mapped.end()) {
      return known->second;
    }
    if (spares.empty()) {
      return 0;
    }
    const KeyCode code = spares[nextSpare];
    nextSpare = (nextSpare + 1) % spares.size();
    for (auto it = mapped.begin(); it != mapped.end(); ++it) {
      if (it->second == code) {
        mapped.erase(it);
        break;
      }
    }
    // Twice, so that a single letter is not read as a small/capital pair.
    KeySym both[2] = {keysym, keysym};
    XChangeKeyboardMapping(display, code, 2, both, 1);
    XSync(display, False);
    mapped[keysym] = code;
    return code;
  }

  bool Key(KeyCode code, bool down) {
    if (code == 0 || !XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime)) {
      return false;
    }
    XSync(display, False);
    return true;
  }

  // Presses (or releases) the key of a character; a spare key code is remapped to it when no
  // key of the current layout gives it.
  bool UnicodeKey(uint32_t codePoint, bool down) {
    if (!down) {
      const KeyCode code = lastUnicode;
      lastUnicode = 0;
      return Key(code, false);
    }
    const KeySym keysym = codePoint < 0x100 ? static_cast<KeySym>(codePoint) : kUnicodeKeysymBase + codePoint;
    KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0 || XkbKeycodeToKeysym(display, code, 0, 0) != keysym) {
      code = MapSpare(keysym);
      if (code == 0) {
        CLOG(WARNING) << "no free key code to type U+" << std::hex << codePoint;
        return false;
      }
    }
    lastUnicode = code;
    return Key(code, true);
  }

  bool Unicode(uint16_t unit, bool down) {
    if (IsHighSurrogate(unit)) {
      // X11 types whole characters: the low half that follows completes it.
      if (down) {
        pendingHigh = unit;
      }
      return true;
    }
    uint32_t codePoint = unit;
    if (IsLowSurrogate(unit)) {
      if (pendingHigh == 0) {
        return false;
      }
      codePoint = 0x10000 + ((static_cast<uint32_t>(pendingHigh) - 0xD800) << 10) + (unit - 0xDC00);
      if (!down) {
        pendingHigh = 0;
      }
    } else {
      pendingHigh = 0;
    }
    return UnicodeKey(codePoint, down);
  }
};

X11Input::X11Input() : connection_(std::make_unique<Connection>()), clipboard_(std::make_unique<X11Clipboard>()) {}

X11Input::~X11Input() = default;

void X11Input::KeybdEvent(uint8_t virtualKey, uint32_t flags) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!connection_->Open()) {
    return;
  }
  const KeySym keysym = VirtualKeyToKeysym(virtualKey);
  const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(connection_->display, keysym);
  if (!connection_->Key(code, (flags & kKeyEventKeyUp) == 0)) {
    CLOG(WARNING) << "key " << static_cast<int>(virtualKey) << " not injected";
  }
}

unsigned X11Input::SendInput(const std::vector<KeyEvent>& events) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!connection_->Open()) {
    return 0;
  }
  unsigned injected = 0;
  for (const KeyEvent& event : events) {
    const bool down = (event.flags & kKeyEventKeyUp) == 0;
    bool done = false;
    if ((event.flags & kKeyEventUnicode) != 0) {
      done = connection_->Unicode(event.scanCode, down);
    } else {
      const KeySym keysym = VirtualKeyToKeysym(static_cast<uint8_t>(event.virtualKey));
      done = keysym != NoSymbol && connection_->Key(XKeysymToKeycode(connection_->display, keysym), down);
    }
    if (!done) {
      break;
    }
    ++injected;
  }
  return injected;
}

bool X11Input::SetClipboardText(const std::string& utf8) { return clipboard_->SetText(utf8); }

}  // namespace platform::input
