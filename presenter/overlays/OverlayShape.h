#pragma once

#include <QImage>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

#include "presenter/overlays/ShapeMask.h"

class QPainter;
class QWidget;

namespace platform::compositing {
class CompositorWatch;
}
namespace platform::inputshape {
class BoundingShapeLink;
}

// How a translucent Qt overlay reaches the screen. Under a compositing manager its per-pixel alpha
// blends with the desktop and it paints as any widget. Without one the X server would show its
// translucent pixels as their colour, the see-through ones black: then the overlay paints into a
// picture of its own first, shows only the pixels whose alpha is above ShapeMask::kShownAlpha (the
// window's bounding shape) and hands the picture on to the window. The shape changes only where a
// paint changed what shows, before the paint reaches the screen (a see-through pixel inside the
// shape would show black): a pen's segment costs its own part of the window, not the screen.
// Points that wait for the GUI thread while it is behind are all drawn before the next paint, which
// changes the shape once for them all. A compositing manager that starts or ends while the overlay
// lives switches it. Without a compositing manager and without the shape extension the overlay is never put on the
// screen. While the window is shown it is kept above other programs' windows (TopmostWindows): its
// window is an override-redirect one (Qt::X11BypassWindowManagerHint), which no window manager
// stacks. A member of its window; GUI thread.
class OverlayShape : public QObject {
 public:
  explicit OverlayShape(QWidget* window);
  ~OverlayShape() override;

  // Paints `area` (logical pixels) of the window with `draw`; from the window's paintEvent.
  void Paint(const QRect& area, const std::function<void(QPainter&)>& draw);
  // Whether the window is drawn through its bounding shape now.
  bool Shaped() const { return !composited_ && shapeable_; }
  // Whether the window takes every click, as a whole window does under a compositor. Shaped, it
  // takes clicks only where it shows; then it holds the pointer instead (an X pointer grab, as
  // annotation tools on X11 do), from its first paint on.
  void TakeAllClicks(bool all);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetComposited(bool composited);
  void HoldPointer();
  // Lists the shown window with TopmostWindows, or takes it off.
  void KeepOnTop(bool shown);
  // The shape follows the changed `device` pixels of the canvas; `fresh`: the whole canvas is new.
  void Reshape(const QRect& device, bool fresh);
  uintptr_t NativeWindow() const;

  QWidget* const window_;
  bool composited_ = true;
  bool shapeable_ = false;
  QImage canvas_;
  bool allClicks_ = false;
  bool pointerHeld_ = false;
  uintptr_t keptOnTop_ = 0;
  // What the canvas shows, and what the window's shape shows.
  ShapeMask mask_;
  ShapeMask sent_;
  std::unique_ptr<platform::inputshape::BoundingShapeLink> link_;
  // Last: its thread ends before the rest goes.
  std::unique_ptr<platform::compositing::CompositorWatch> watch_;
};
