#pragma once

#include <cstdint>

namespace platform::desktop {

// Keeps the program's overlays (spotlight, annotation, laser pen, mask, zoom) above the windows of
// every other program, as Windows keeps its topmost windows. A window manager may stack a focused
// full-screen window (a slide show) above windows that only ask to stay on top, and a plain X
// server puts each newly mapped window on top. So the overlays are override-redirect windows, which
// no window manager stacks, and while any is listed here a thread of its own, on a connection of
// its own, follows the stacking of the screen's top-level windows: whenever a shown window of
// another program lies above a shown overlay, it raises the overlays again, keeping their order
// among themselves. Windows of this program (a message box) may stay above them, as topmost
// windows take turns on Windows. A shared library of the process keeps one list. Any thread.
class TopmostWindows {
 public:
  // `window`, an override-redirect child of the root, stays above other programs' windows while
  // it is shown, until Remove.
  static void Add(uintptr_t window);
  // Returns once the window is no longer raised; call it before the window is destroyed.
  static void Remove(uintptr_t window);
};

}  // namespace platform::desktop
