#include "picture/show/PictureShowControl.h"

#include <cstdint>
#include <utility>

#include "picture/show/PictureShowCanvas.h"

// After Qt: Xlib's macros clash with its names.
#include <X11/Xlib.h>

PictureShowControl::PictureShowControl(Command command) : command_(std::move(command)) {}

PictureShowControl::~PictureShowControl() = default;

bool PictureShowControl::Make(WindowTemplate* parent, unsigned id, const QRect& rect, bool visible) {
  id_ = id;
  return Create(rect.x(), rect.y(), rect.width(), rect.height(), L"", visible, parent, id);
}

void PictureShowControl::SetImage(const QImage& picture) {
  picture_ = PictureShowCanvas::Opaque(picture);
  PictureShowCanvas::Put(GetDisplay(), GetHwnd(), picture_, picture_.rect());
}

void PictureShowControl::Place(const QRect& rect) {
  MoveWindow(rect.x(), rect.y(), rect.width(), rect.height());
  ShowWindow(true);
}

void PictureShowControl::Press(unsigned long time) {
  // X server times are 32-bit milliseconds that wrap after 49 days; the difference survives the wrap.
  const bool twice = pressedBefore_ && static_cast<uint32_t>(time - lastPress_) <= kDoubleClickMs;
  pressedBefore_ = !twice;
  lastPress_ = time;
  command_(id_, twice ? kDoubleClicked : kClicked);
}

intptr_t PictureShowControl::WindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case kPaint:
      PictureShowCanvas::Put(GetDisplay(), window, picture_, picture_.rect());
      return 0;
    case kXEvent: {
      const XEvent* event = reinterpret_cast<const XEvent*>(lparam);
      if (event->type == ButtonPress && event->xbutton.button == Button1) {
        Press(event->xbutton.time);
      }
      return 0;
    }
    default:
      return DefWindowProc(window, message, wparam, lparam);
  }
}
