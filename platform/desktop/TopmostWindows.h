#pragma once

#include <cstdint>

namespace platform::desktop {

// Keeps the program's overlays (spotlight, annotation, laser pen, mask, zoom) above the windows of
// every other program, as Windows keeps its topmost windows. A window manager may stack a focused
// full-screen window (a slide show) above windows that only ask to stay on top, and a plain X
// server puts each newly mapped window on top. So the overlays are override-redirect windows, which
// no window manager stacks, and while any is listed here a thread of its own (StackingWatch)
// raises them again whenever a shown window of another program lies above one of them, keeping
// their order among themselves, but never over a screen locker or a window that keeps itself on
// top. Windows of this program (a message box) may stay above them, as topmost windows take turns
// on Windows. While the session is locked the overlays are off the screen. A shared library of the
// process keeps one list. Any thread.
class TopmostWindows {
 public:
  // `window`, an override-redirect child of the root, stays above other programs' windows while
  // it is shown, until Remove.
  static void Add(uintptr_t window);
  // Returns once the window is no longer raised, nor mapped for it; call it before the window is
  // destroyed.
  static void Remove(uintptr_t window);
  // While the session is locked the shown overlays are unmapped, and mapped again, in their place,
  // when it unlocks (those still listed); nothing is raised meanwhile.
  static void SetSessionLocked(bool locked);
  // Whether the overlays are kept off the screen now: the session is locked, or a screen locker
  // shows. An overlay shown meanwhile goes to the bottom of the stack, not the top; the watch then
  // takes it off the screen with the others and brings it back with them.
  static bool OffScreen();
  // Whether the overlays stay below `window`, another program's top-level window (a screen locker,
  // a window that keeps itself on top), or below every window while they are off the screen: an
  // overlay that raises itself asks first.
  static bool LeavesAbove(uintptr_t window);
};

}  // namespace platform::desktop
