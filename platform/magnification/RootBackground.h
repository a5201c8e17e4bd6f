#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

// What the screen shows below the windows where the desktop names no wallpaper: the root window's
// own background (what xsetroot or `display -window root` leave there), or what a compositing
// manager draws in its place. No request hands a window's background out, and once the zoom
// window covers the screen the root holds the zoom's own pixels, so the screen is copied, windows
// and all, just before the zoom window is mapped; the painter draws the windows over it. Used on
// the thread that owns `display`.
class RootBackground {
 public:
  // `width` x `height` is the screen, `format` its default visual's.
  RootBackground(Display* display, const XRenderPictFormat* format, int width, int height);
  ~RootBackground();
  RootBackground(const RootBackground&) = delete;
  RootBackground& operator=(const RootBackground&) = delete;

  // Copies the screen as it is now; before the zoom window is mapped.
  void Take();
  // The copy, `width` x `height`.
  Picture picture() const { return copyPicture_; }

 private:
  Display* const display_;
  const int width_;
  const int height_;
  Picture screen_ = 0;
  Pixmap copy_ = 0;
  Picture copyPicture_ = 0;
};
