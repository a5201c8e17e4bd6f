#pragma once

#include <QImage>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

#include "presenter/ShapeMask.h"

class QPainter;
class QWidget;

namespace platform::compositing {
class CompositorWatch;
}

// How a translucent Qt overlay reaches the screen. Under a compositing manager its per-pixel alpha
// blends with the desktop and it paints as any widget. Without one the X server would show its
// translucent pixels as their colour, the see-through ones black: then the overlay paints into a
// picture of its own first, shows only the pixels whose alpha is above ShapeMask::kShownAlpha (the
// window's bounding shape, set before the window's new pixels reach the screen) and hands the
// picture on to the window. A compositing manager that starts or ends while the overlay lives switches it.
// Without a compositing manager and without the shape extension the overlay is never put on the
// screen. A member of its window; GUI thread.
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

  QWidget* const window_;
  bool composited_ = true;
  bool shapeable_ = false;
  QImage canvas_;
  bool allClicks_ = false;
  bool pointerHeld_ = false;
  ShapeMask mask_;
  // Last: its thread ends before the rest goes.
  std::unique_ptr<platform::compositing::CompositorWatch> watch_;
};
