#pragma once

// One way of showing the whole screen enlarged: the desktop shell's own magnifier, or our zoom
// window. Called on one thread at a time.
class ScreenZoom {
 public:
  virtual ~ScreenZoom() = default;

  // Shows the screen part whose top-left corner is (x, y) enlarged `factor` times (above 1, finite)
  // over the whole screen; false when it could not be shown.
  virtual bool Show(double factor, int x, int y) = 0;
  // The screen as it is again.
  virtual void Hide() = 0;
};
