#pragma once

#include <xcb/xcb.h>

#include <map>
#include <optional>

namespace platform::desktop {

// What StackingWatch asks of the top-level windows on the screen, on its own connection: which this
// process made, which could be a screen locker, whether another client holds the keyboard, which
// the window manager keeps above the others. XCB: a request about a window that has just gone comes
// back as an error value here. The watch's thread.
class ForeignWindows {
 public:
  ForeignWindows(xcb_connection_t* connection, const xcb_screen_t& screen);

  // Whether this process made the window, or the client window a window manager's frame holds.
  bool Own(xcb_window_t window);
  // Whether the window, no window manager's (override-redirect), covers the whole screen: what a
  // screen locker puts up, before or after it takes the keyboard.
  bool MayLock(xcb_window_t window, const xcb_get_window_attributes_reply_t& attributes);
  bool CoversTheScreen(int x, int y, int width, int height) const;
  // Whether any of the window lies on the screen: window managers keep small windows of their own
  // beside it, stacked above the windows they manage.
  bool OnScreen(xcb_window_t window);
  // Whether another client holds the keyboard, as screen lockers do so that no key reaches the
  // desktop.
  bool KeyboardHeldElsewhere();
  // Whether the window is another program's that the window manager keeps above the others
  // (_NET_WM_STATE_ABOVE on it or the client window its frame holds: always on top). Asked once
  // per window until Changed.
  bool AlwaysOnTop(xcb_window_t window);
  // The window was restacked, or went: what was asked of it is asked again.
  void Changed(xcb_window_t window);

 private:
  std::optional<uint32_t> Pid(xcb_window_t window);
  bool StateAbove(xcb_window_t window);
  xcb_atom_t Atom(const char* name);

  xcb_connection_t* const connection_;
  xcb_window_t root_ = XCB_NONE;
  uint16_t rootWidth_ = 0;
  uint16_t rootHeight_ = 0;
  uint32_t ownPid_ = 0;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
  xcb_atom_t stateAtom_ = XCB_ATOM_NONE;
  xcb_atom_t aboveAtom_ = XCB_ATOM_NONE;
  std::map<xcb_window_t, bool> alwaysOnTop_;
};

}  // namespace platform::desktop
