#include "picture/show/PictureShowFullWindow.h"

#include <QPainter>

#include <utility>

#include "picture/show/PictureShowCanvas.h"
#include "picture/show/PictureShowClass.h"
#include "picture/show/PictureShowEventBaseClass.h"
#include "picture/show/PictureShowLayout.h"
#include "platform/log/Log.h"
#include "presenter/ImageResource.h"

// After Qt: Xlib's macros clash with its names.
#include <X11/Xlib.h>

namespace {

// The photo area of the full view leaves a margin of this at each side and this much below.
constexpr int kFullMargin = 20;
constexpr int kFullFooter = 50;

}  // namespace

PictureShowFullWindow::PictureShowFullWindow(PictureShowClass& show, QString title,
                                             PictureShowControl::Command command)
    : show_(show), title_(std::move(title)), command_(std::move(command)) {}

PictureShowFullWindow::~PictureShowFullWindow() = default;

QPoint PictureShowFullWindow::AreaOrigin() const {
  return QPoint(kFullMargin, PictureShowLayout::HeaderHeight(base_.height()));
}

bool PictureShowFullWindow::Open(WindowTemplate* parent, const QSize& size, const QImage& photo) {
  if (!Create(0, 0, size.width(), size.height(), title_.toStdWString(), true, parent, 0)) {
    CLOG(ERROR) << "the full view could not be created";
    return false;
  }
  ink_ = std::make_unique<PictureShowInk>(size);
  base_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  ShowPhoto(photo);
  const QImage& close = show_.Images().GetPictureShowCloseImage();
  const QRect closeRect(size.width() - close.width(), size.height() - close.height(), close.width(), close.height());
  closeButton_ = std::make_unique<PictureShowControl>(command_);
  if (closeButton_->Make(this, kCloseId, closeRect, true)) {
    closeButton_->SetImage(PictureShowCanvas::Over(base_, closeRect, close));
  }
  return true;
}

void PictureShowFullWindow::ShowPhoto(const QImage& photo) {
  const QSize size = base_.size();
  base_ = PictureShowCanvas::Backdrop(size, show_.Images().GetPictureShowBackImage(), title_);
  const int header = PictureShowLayout::HeaderHeight(size.height());
  const QRect area(0, 0, size.width() - 2 * kFullMargin, size.height() - header - kFullFooter);
  fit_ = PictureShowLayout::FitRectToImage(area, photo.width(), photo.height());
  QPainter painter(&base_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(fit_.translated(AreaOrigin()), photo);
  painter.end();
  frame_ = base_;
  Repaint(frame_.rect());
}

void PictureShowFullWindow::Repaint(const QRect& rect) {
  QPainter painter(&frame_);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(rect, base_, rect);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(rect, ink_->Layer(), rect);
  painter.end();
  PictureShowCanvas::Put(GetDisplay(), GetHwnd(), frame_, rect);
}

void PictureShowFullWindow::Close() {
  if (closeButton_) {
    closeButton_->Destroy();
  }
  FinishWindow(0);
}

void PictureShowFullWindow::ReportLocalPen(PenEvent event, const QPoint& point) {
  PictureShowEventBaseClass* receiver = show_.EventReceiver();
  if (receiver == nullptr || !show_.IsLocalPen() || frame_.isNull()) {
    return;
  }
  const int x = static_cast<int>(static_cast<float>(point.x()) * 65536.0f / static_cast<float>(frame_.width()));
  const int y = static_cast<int>(static_cast<float>(point.y()) * 65535.0f / static_cast<float>(frame_.height()));
  (receiver->*event)(&x, &y);
}

void PictureShowFullWindow::Pointer(const XEvent& event) {
  if (event.type == ButtonPress && event.xbutton.button == Button1) {
    const QPoint point(event.xbutton.x, event.xbutton.y);
    Repaint(ink_->StylusDown(point));
    ReportLocalPen(&PictureShowEventBaseClass::OnPenDown, point);
  } else if (event.type == MotionNotify && (event.xmotion.state & Button1Mask) != 0) {
    const QPoint point(event.xmotion.x, event.xmotion.y);
    Repaint(ink_->StylusMove(point));
    ReportLocalPen(&PictureShowEventBaseClass::OnPenMove, point);
  } else if (event.type == ButtonRelease && event.xbutton.button == Button1) {
    const QPoint point(event.xbutton.x, event.xbutton.y);
    Repaint(ink_->StylusUp(point));
    ReportLocalPen(&PictureShowEventBaseClass::OnPenUp, point);
    show_.LocalPenReleased();
  }
}

intptr_t PictureShowFullWindow::WindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case kPaint:
      PictureShowCanvas::Put(GetDisplay(), window, frame_, frame_.rect());
      return 0;
    case kXEvent:
      Pointer(*reinterpret_cast<const XEvent*>(lparam));
      return 0;
    default:
      return DefWindowProc(window, message, wparam, lparam);
  }
}
