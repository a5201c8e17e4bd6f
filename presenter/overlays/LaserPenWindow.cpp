#include "presenter/overlays/LaserPenWindow.h"

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>

#include "platform/compositing/CompositorWatch.h"
#include "platform/desktop/DisplayConnections.h"
#include "platform/inputshape/WindowBoundingShape.h"
#include "platform/log/Log.h"
#include "presenter/ImageResource.h"
#include "presenter/overlays/ShapeMask.h"

using platform::inputshape::WindowBoundingShape;

LaserPenWindow::LaserPenWindow(ImageResource* images) : images_(images) {}

LaserPenWindow::~LaserPenWindow() = default;

bool LaserPenWindow::Open() {
  watch_ = std::make_unique<platform::compositing::CompositorWatch>(
      [this](bool composited) { PostMessage(kCompositingChanged, composited ? 1 : 0, 0); });
  composited_ = watch_->Composited();
  if (!composited_ && !WindowBoundingShape::Available()) {
    CLOG(ERROR) << "no compositing manager and no shape extension: no pen";
    watch_.reset();
    return false;
  }
  const bool created = Create(0, 0, 0, 0, L"", false, nullptr, 0);
  if (created) {
    SetForeground();
    std::lock_guard<std::mutex> guard(moveLock_);
    moveDisplay_ = platform::desktop::DisplayConnections::Open();
    if (moveDisplay_ == nullptr) {
      CLOG(WARNING) << "no connection of its own for moves: they go through the window thread";
    }
  }
  CLOG(INFO) << (created ? "opened" : "could not be created");
  return created;
}

void LaserPenWindow::Close() {
  watch_.reset();
  FinishWindow(0);
  std::lock_guard<std::mutex> guard(moveLock_);
  if (moveDisplay_ != nullptr) {
    platform::desktop::DisplayConnections::Close(moveDisplay_);
    moveDisplay_ = nullptr;
  }
}

void LaserPenWindow::MoveTo(int x, int y) {
  const QSize size = GetImageSize();
  std::lock_guard<std::mutex> guard(moveLock_);
  if (moveDisplay_ == nullptr) {
    MoveWindow(x, y, size.width(), size.height());
    return;
  }
  const Window window = GetHwnd();
  if (window == 0) {
    return;
  }
  XMoveResizeWindow(moveDisplay_, window, x, y, static_cast<unsigned>(std::max(size.width(), 1)),
                    static_cast<unsigned>(std::max(size.height(), 1)));
  // Synced, so that whatever the window thread asks of the server next finds the window moved.
  XSync(moveDisplay_, False);
}

void LaserPenWindow::SetPenType(int penType) {
  SendMessage(kSetPenType, static_cast<uintptr_t>(static_cast<unsigned>(penType)), 0);
}

QSize LaserPenWindow::GetImageSize() const {
  std::lock_guard<std::mutex> guard(sizeLock_);
  return imageSize_;
}

intptr_t LaserPenWindow::WindowProc(Window window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case kDestroy:
      if (gc_ != nullptr) {
        XFreeGC(GetDisplay(), gc_);
        gc_ = nullptr;
      }
      PostQuitMessage();
      return 0;
    case kClose:
      DestroyWindow();
      return 0;
    case kSetPenType:
      ShowCursorImage(window, static_cast<int>(static_cast<unsigned>(wparam)));
      return 0;
    case kPaint:
      Paint(window);
      return 0;
    case kCompositingChanged:
      composited_ = wparam != 0;
      SetVisibleRegion(window);
      return 0;
    default:
      return DefWindowProc(window, message, wparam, lparam);
  }
}

void LaserPenWindow::ShowCursorImage(Window window, int penType) {
  // The phone sends 1 to 4; anything else gets the point rather than a picture we do not have.
  const int shown = penType >= 1 && penType <= 3 ? penType : 1;
  picture_ = images_->GetCursorImage(shown).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    std::lock_guard<std::mutex> guard(sizeLock_);
    imageSize_ = picture_.size();
  }
  Display* display = GetDisplay();
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  XMoveResizeWindow(display, window, attributes.x, attributes.y, std::max(picture_.width(), 1),
                    std::max(picture_.height(), 1));
  SetInputRegion(window);
  SetVisibleRegion(window);
  Paint(window);
  XSync(display, False);
  CLOG(INFO) << "pen type " << penType << ": picture " << picture_.width() << "x" << picture_.height();
}

void LaserPenWindow::Paint(Window window) {
  if (picture_.isNull()) {
    return;
  }
  Display* display = GetDisplay();
  if (gc_ == nullptr) {
    gc_ = XCreateGC(display, window, 0, nullptr);
  }
  // The premultiplied ARGB32 pixels are the 32-bit visual's own layout.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  XImage* image = XCreateImage(display, attributes.visual, 32, ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uchar*>(picture_.constBits())),
                               static_cast<unsigned>(picture_.width()), static_cast<unsigned>(picture_.height()), 32,
                               static_cast<int>(picture_.bytesPerLine()));
  if (image == nullptr) {
    CLOG(WARNING) << "XCreateImage failed";
    return;
  }
  XPutImage(display, window, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(picture_.width()),
            static_cast<unsigned>(picture_.height()));
  image->data = nullptr;  // the picture keeps its pixels
  XDestroyImage(image);
  XFlush(display);
}

void LaserPenWindow::SetInputRegion(Window window) {
  Display* display = GetDisplay();
  const int width = picture_.width();
  const int height = picture_.height();
  if (picture_.isNull()) {
    XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    return;
  }
  ShapeMask touched(0);
  touched.Update(picture_, 0, height);
  const Pixmap mask = XCreateBitmapFromData(display, window, reinterpret_cast<const char*>(touched.Bits().data()),
                                            static_cast<unsigned>(width), static_cast<unsigned>(height));
  XShapeCombineMask(display, window, ShapeInput, 0, 0, mask, ShapeSet);
  XFreePixmap(display, mask);
}

void LaserPenWindow::SetVisibleRegion(Window window) {
  XSync(GetDisplay(), False);  // the window has its new size before its shape comes on another connection
  if (composited_ || picture_.isNull()) {
    WindowBoundingShape::SetWhole(window);
    return;
  }
  ShapeMask shown;
  shown.Update(picture_, 0, picture_.height());
  WindowBoundingShape::SetMask(window, shown.Width(), shown.Height(), shown.Bits());
}
