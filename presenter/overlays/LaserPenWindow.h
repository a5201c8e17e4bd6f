#pragma once

#include <QImage>
#include <QSize>
#include <memory>
#include <mutex>

#include "presenter/overlays/WindowTemplate.h"

class ImageResource;
struct _XGC;

namespace platform::compositing {
class CompositorWatch;
}

// The native laser pen: a small topmost per-pixel-alpha window on its own thread that shows one of
// the three cursor pictures. Only the picture's non-transparent pixels take the mouse, as a layered
// window hit-tests. Without a compositing manager the window shows only the picture's more opaque
// pixels (its bounding shape), never a black square; it follows a compositor that starts or ends.
// Open, Close, SetPenType, GetImageSize and MoveTo from any thread but the window thread; MoveTo not
// while Open or Close runs.
class LaserPenWindow : public WindowTemplate {
 public:
  static constexpr char kClassName[] = "CORVANE_LASER_PEN";
  static constexpr unsigned kSetPenType = kUser + 1;
  // The compositing manager started (wparam 1) or ended (0).
  static constexpr unsigned kCompositingChanged = kUser + 2;

  explicit LaserPenWindow(ImageResource* images);
  ~LaserPenWindow() override;

  // Creates the hidden window and brings it to the front; false when it could not be created, or
  // could only show black (no compositing manager and no shape extension).
  bool Open();
  void Close();
  // Shows the cursor picture of `penType` (1 point, 2 arrow, 3 line; any other the point) and takes
  // its size; returns when the window thread has done so, or gave up.
  void SetPenType(int penType);
  // The size of the picture shown last.
  QSize GetImageSize() const;
  // Puts the window's top-left corner at (x, y), at the picture's size, and returns once the X
  // server has done so. Done on the caller's thread through a connection of the window's own: a pen
  // move, which comes many times a second, waits for no other thread.
  void MoveTo(int x, int y);

 protected:
  const char* GetWindowClassName() const override { return kClassName; }
  std::optional<uint32_t> GetBackgroundBrush() const override { return std::nullopt; }
  unsigned GetExStyle() const override { return kExStyleLayered | kExStyleTopmost; }
  unsigned GetStyle() const override { return kStylePopup; }
  intptr_t WindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam) override;

 private:
  void ShowCursorImage(XWindowId window, int penType);
  void Paint(XWindowId window);
  void SetInputRegion(XWindowId window);
  void SetVisibleRegion(XWindowId window);

  ImageResource* const images_;
  mutable std::mutex sizeLock_;
  QSize imageSize_{0, 0};
  QImage picture_;  // window thread only
  _XGC* gc_ = nullptr;
  std::mutex moveLock_;
  _XDisplay* moveDisplay_ = nullptr;  // MoveTo's connection, from Open to Close
  bool composited_ = true;  // window thread only
  std::unique_ptr<platform::compositing::CompositorWatch> watch_;
};
