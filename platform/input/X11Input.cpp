#include "platform/input/X11Input.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/desktop/DisplayConnections.h"
#include "platform/desktop/X11Errors.h"
#include "platform/input/VirtualKeyMap.h"
#include "platform/input/X11Clipboard.h"
#include "platform/log/Log.h"

namespace platform::input {

namespace {

// Keysyms above this are Unicode characters (X11's "U+" keysyms).
constexpr KeySym kUnicodeKeysymBase = 0x1000000;

// XTest's pointer buttons.
constexpr unsigned kLeftButton = 1;
constexpr unsigned kRightButton = 3;
constexpr unsigned kWheelAwayButton = 4;
constexpr unsigned kWheelTowardsButton = 5;

// Without a display the next try waits this long, so a stream of input does not hammer the socket.
constexpr auto kReconnectInterval = std::chrono::seconds(1);

struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// 0..65535 across `size` pixels: 0 is the first pixel and 65535 the last.
int Scale(int32_t value, int size) {
  const int64_t clamped = std::min<int64_t>(std::max<int64_t>(value, 0), 65535);
  return static_cast<int>(clamped * size / 65536);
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
  int32_t wheelRest = 0;
  bool randr = false;
  // The primary monitor's area, asked of the server again only once the screen or its monitors
  // changed: their events come on this connection. An absolute move then costs no round trip more.
  Area area;
  bool areaKnown = false;
  std::chrono::steady_clock::time_point lastTry;
  bool tried = false;
  bool missingLogged = false;

  ~Connection() {
    if (display != nullptr) {
      desktop::DisplayConnections::Close(display);
    }
  }

  bool Lost() const { return desktop::X11Errors::Broken(display); }

  // A broken connection is given up, and a new one is tried later.
  void CloseIfLost() {
    if (!Lost()) {
      return;
    }
    CLOG(WARNING) << "X display lost: input is dropped until one opens";
    desktop::DisplayConnections::Close(display);
    display = nullptr;
    spares.clear();
    nextSpare = 0;
    mapped.clear();
    lastUnicode = 0;
    pendingHigh = 0;
    areaKnown = false;
    missingLogged = true;
    lastTry = std::chrono::steady_clock::now();
  }

  bool Open() {
    if (display != nullptr) {
      return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (tried && now - lastTry < kReconnectInterval) {
      return false;
    }
    tried = true;
    lastTry = now;
    bool xtest = false;
    int randrEvent = 0, randrError = 0, randrMajor = 0, randrMinor = 0;
    display = desktop::DisplayConnections::Open([&](Display* d) {
      int event = 0, error = 0, major = 0, minor = 0;
      xtest = XTestQueryExtension(d, &event, &error, &major, &minor) != 0;
      randr = XRRQueryExtension(d, &randrEvent, &randrError) && XRRQueryVersion(d, &randrMajor, &randrMinor) &&
              (randrMajor > 1 || (randrMajor == 1 && randrMinor >= 5));
    });
    if (display == nullptr) {
      if (!missingLogged) {
        CLOG(WARNING) << "no X display: input is dropped until one opens";
        missingLogged = true;
      }
      return false;
    }
    missingLogged = false;
    if (!xtest) {
      CLOG(WARNING) << "the X server has no XTest extension";
      desktop::DisplayConnections::Close(display);
      display = nullptr;
      return false;
    }
    FindSpareKeyCodes();
    // A resized screen sends the root window ConfigureNotify, so do monitors a client sets; a new
    // primary output or a moved CRTC sends RandR's own notices.
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, StructureNotifyMask);
    if (randr) {
      XRRSelectInput(display, root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
    CLOG(INFO) << "X display " << DisplayString(display) << " opened";
    return true;
  }

  // The primary monitor's area as last asked, asked again after a change.
  Area PrimaryArea() {
    while (XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      // Keyboard mapping notices come to every client, also for this connection's own remaps.
      if (event.type != MappingNotify) {
        XRRUpdateConfiguration(&event);
        areaKnown = false;
      }
    }
    if (!areaKnown) {
      area = QueryPrimaryArea();
      areaKnown = true;
    }
    return area;
  }

  // The primary monitor (XRandR's primary output), else the whole screen.
  Area QueryPrimaryArea() {
    const int screen = DefaultScreen(display);
    Area found{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    if (!randr) {
      return found;
    }
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
    for (int i = 0; monitors != nullptr && i < count; ++i) {
      if (monitors[i].primary && monitors[i].width > 0 && monitors[i].height > 0) {
        found = {monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
      }
    }
    if (monitors != nullptr) {
      XRRFreeMonitors(monitors);
    }
    return found;
  }

  void Click(unsigned button, bool down) {
    if (!XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime)) {
      CLOG(WARNING) << "button " << button << " not injected";
    }
  }

  void Mouse(uint32_t flags, int32_t dx, int32_t dy, int32_t data) {
    if ((flags & kMouseEventMove) != 0) {
      if ((flags & kMouseEventAbsolute) != 0) {
        const Area area = PrimaryArea();
        XTestFakeMotionEvent(display, DefaultScreen(display), area.x + Scale(dx, area.width),
                             area.y + Scale(dy, area.height), CurrentTime);
      } else {
        XTestFakeRelativeMotionEvent(display, dx, dy, CurrentTime);
      }
    }
    const struct {
      uint32_t flag;
      unsigned button;
      bool down;
    } buttons[] = {{kMouseEventLeftDown, kLeftButton, true},
                   {kMouseEventLeftUp, kLeftButton, false},
                   {kMouseEventRightDown, kRightButton, true},
                   {kMouseEventRightUp, kRightButton, false}};
    for (const auto& b : buttons) {
      if ((flags & b.flag) != 0) {
        Click(b.button, b.down);
      }
    }
    if ((flags & kMouseEventWheel) != 0) {
      // Kept in 64 bits: the rest is below one notch, the new amount any 32-bit value.
      const int64_t total = static_cast<int64_t>(wheelRest) + data;
      const int64_t notches = total / kWheelDelta;
      wheelRest = static_cast<int32_t>(total - notches * kWheelDelta);
      const unsigned button = notches > 0 ? kWheelAwayButton : kWheelTowardsButton;
      for (int64_t i = 0; i < std::llabs(notches); ++i) {
        Click(button, true);
        Click(button, false);
      }
    }
    XSync(display, False);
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

  // The key that gives the keysym without a modifier; a spare key code mapped to it when the layout
  // has it only behind one (the number pad's digits while Num Lock is off) or not at all.
  KeyCode PlainKey(KeySym keysym) {
    if (keysym == NoSymbol) {
      return 0;
    }
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code != 0 && XkbKeycodeToKeysym(display, code, 0, 0) == keysym) {
      return code;
    }
    return MapSpare(keysym);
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
  const KeyCode code = connection_->PlainKey(VirtualKeyMap::Keysym(virtualKey));
  if (!connection_->Key(code, (flags & kKeyEventKeyUp) == 0)) {
    CLOG(WARNING) << "key " << static_cast<int>(virtualKey) << " not injected";
  }
  connection_->CloseIfLost();
}

void X11Input::MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (connection_->Open()) {
    connection_->Mouse(flags, dx, dy, data);
    connection_->CloseIfLost();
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
      const KeySym keysym = VirtualKeyMap::Keysym(static_cast<uint8_t>(event.virtualKey));
      done = connection_->Key(connection_->PlainKey(keysym), down);
    }
    if (!done || connection_->Lost()) {
      break;
    }
    ++injected;
  }
  connection_->CloseIfLost();
  return injected;
}

bool X11Input::SetClipboardText(const std::string& utf8) { return clipboard_->SetText(utf8); }

}  // namespace platform::input
