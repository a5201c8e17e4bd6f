#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include "platform/magnification/RootBackground.h"

// Paints one frame of the zoom window: the other top-level windows of the screen, read through
// their Composite pixmaps, scaled by XRender into a back buffer that is then copied onto the
// window in one go, so that no half-painted frame shows. Only the top-level windows are read, never
// the root: with automatic redirection the root holds the zoom window's own pixels. Below them goes
// the desktop's wallpaper where the desktop names its pixmap (_XROOTPMAP_ID, as wallpaper setters
// do, and compositing managers show it), else what the screen showed there as the zoom started
// (RootBackground). Used on the thread that owns `display`.
class ZoomPainter {
 public:
  // `window` is the zoom window, made with the screen's default visual, whose picture format is
  // `format`; `width` x `height` is the screen.
  ZoomPainter(Display* display, Window window, const RootBackground& background, const XRenderPictFormat* format,
              int width, int height);
  ~ZoomPainter();
  ZoomPainter(const ZoomPainter&) = delete;
  ZoomPainter& operator=(const ZoomPainter&) = delete;

  // The screen part whose top-left corner is (x, y) enlarged `factor` times over the whole screen.
  void Paint(double factor, int x, int y);

 private:
  // Whether the desktop names a wallpaper, which it then painted.
  bool PaintWallpaper(double factor, int x, int y);
  void PaintWindow(Window window, double factor, int x, int y);
  // Limits the next painting to the enlarged bounding shape of `window`, when it has one (the
  // pixmap holds the whole rectangle, also what the shape leaves out); whether it did.
  bool ClipToShape(Window window, const XWindowAttributes& attributes, double factor, int x, int y);
  // Draws `source`, whose pixel (0, 0) lies at (left, top) of the screen and which is `width` x
  // `height`, enlarged into the back buffer.
  void PaintScaled(Picture source, int left, int top, int width, int height, double factor, int x, int y);

  Display* const display_;
  const Window window_;
  const RootBackground& background_;
  const XRenderPictFormat* const format_;
  const int width_;
  const int height_;
  Pixmap buffer_ = 0;
  Picture bufferPicture_ = 0;
  Picture windowPicture_ = 0;
  Atom wallpaper_ = 0;
};
