#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/desktop/ForeignWindows.h"

namespace platform::desktop {

// What TopmostWindows keeps for its watch, under `lock`.
struct TopmostList {
  std::mutex lock;
  // The overlays listed.
  std::set<xcb_window_t> windows;
  // While the session is locked the overlays are off the screen.
  bool sessionLocked = false;
  // Listed overlays the watch took off the screen for the lock, to put back at its end.
  std::set<xcb_window_t> hidden;
  // Other programs' windows the overlays stay below: a screen locker, a window that keeps itself on top.
  std::set<xcb_window_t> leftAbove;
  // Those of them that lock the screen: while one is shown, the overlays are off the screen too.
  std::set<xcb_window_t> lockers;
};

// One run of TopmostWindows' thread, on an X connection of its own: follows the stacking of the
// screen's top-level windows and raises the shown overlays again whenever a shown window of another
// program lies above one of them, keeping their order among themselves. It never raises them above
// a screen locker (an override-redirect window over the whole screen while another client holds
// the keyboard: lockers take it so that no key reaches the desktop), nor fights a window that keeps
// itself on top (one that comes back above them right after each raise, a few times over, or one
// the window manager keeps always on top, whose raises it may never let past them): those are left
// above the overlays while they are shown. While the session is locked, or a screen locker is
// shown, it raises nothing and keeps the shown overlays unmapped (which also lets go of a pointer
// they hold, for the locker to take), mapping them again afterwards. A locker may take the keyboard
// well after its window showed, with no stacking event then, and nothing tells of a grab: while
// such a window is shown beside the overlays, who holds the keyboard is asked a few times a second.
// XCB rather than Xlib: a request about a window that has just gone comes back as an error value
// here, where Xlib would hand it to the process-wide error handler.
class StackingWatch {
 public:
  explicit StackingWatch(TopmostList& list) : list_(list) {}

  // Until `stop` is set; `wake` (an eventfd) is written when the list or the lock state changed.
  void Run(const std::atomic<bool>& stop, int wake);

 private:
  using Clock = std::chrono::steady_clock;

  // Whether an event changed which window lies above which.
  bool ReadEvents();
  // Puts the overlays where they belong now; false when a raise must wait for the next second.
  bool Check();
  // While the session is locked: the shown overlays unmapped. After it: those mapped again.
  void HideForLock();
  void ShowAfterLock();
  // Whether the overlays go above `window`, another program's shown window above one of them; a
  // screen locker or a window that keeps itself on top is left above them from now on.
  bool MayRaiseOver(xcb_window_t window, const xcb_get_window_attributes_reply_t& attributes);
  // The overlays stay below `window` from now on, for the reason `why` gives.
  void LeaveAbove(xcb_window_t window, const char* why);
  // Notes whether `window`, shown, is another program's that may lock the screen later.
  void Consider(xcb_window_t window);
  // Whether the overlays are on the screen beside a window that may lock it: then who holds the
  // keyboard is asked again by `nextProbe_`.
  bool Probing();
  // Whether a window that may lock the screen does now.
  bool Probe();
  // Drops what was known of a window that went; whether the overlays were left below it.
  bool Forget(xcb_window_t window);

  TopmostList& list_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  std::optional<ForeignWindows> windows_;
  // Each window's neighbour below it, as the ConfigureNotify events told it.
  std::map<xcb_window_t, xcb_window_t> below_;
  // The other programs' windows the last raise went over, and when.
  std::set<xcb_window_t> raisedOver_;
  Clock::time_point lastRaise_;
  // How often each of them came back above the overlays right after a raise.
  std::map<xcb_window_t, int> comebacks_;
  Clock::time_point secondStart_;
  int raises_ = 0;
  // Other programs' shown windows over the whole screen that no window manager handles: lockers
  // before they take the keyboard look like that.
  std::set<xcb_window_t> mayLock_;
  Clock::time_point nextProbe_;
};

}  // namespace platform::desktop
