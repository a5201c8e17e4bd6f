#include "presenter/annotation/ScreenAnnotation.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolBar>
#include <QUndoGroup>
#include <QVariant>

#include <algorithm>
#include <memory>

#include "core/gui/BitmapRegions.h"
#include "core/gui/ScreenScaling.h"
#include "platform/inputshape/WindowInputShape.h"
#include "platform/log/Log.h"
#include "presenter/annotation/InkRegion.h"
#include "presenter/annotation/ScreenAnnotationPluginMapper.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 255;

// One icon for every window of the application: Qt keeps an icon's pictures in its pixmap cache
// under that icon's own key, so a new icon for each window would leave its picture behind. Kept by
// the application object, whose end it must not outlive.
QIcon CloseIcon() {
  constexpr char kKept[] = "corvane_annotation_close_icon";
  QVariant kept = qApp->property(kKept);
  if (!kept.isValid()) {
    kept = QIcon(QPixmap(":/fixed/Resources/annotation_close.png"));
    qApp->setProperty(kKept, kept);
  }
  return kept.value<QIcon>();
}

QRect ToLogical(const RECT& r) {
  const double ratio = GetDevicePixelRatio();
  return QRect(static_cast<int>(r.left / ratio), static_cast<int>(r.top / ratio),
               static_cast<int>((r.right - r.left) / ratio), static_cast<int>((r.bottom - r.top) / ratio));
}

}  // namespace

ScreenAnnotation::ScreenAnnotation() {
  closeBar_ = new QToolBar(this);
  closeBar_->setStyleSheet("QToolBar{background-color: #00FFFFFF; border:0px solid ;} ");
  const QIcon closeIcon = CloseIcon();
  QAction* close = closeBar_->addAction(closeIcon, QString());
  connect(close, &QAction::triggered, this, &ScreenAnnotation::onClosePress);
  const QSize closeSize = closeIcon.availableSizes().value(0);
  closeBar_->setIconSize(closeSize);
  closeBar_->setMinimumSize(closeSize);
  closeBar_->hide();

  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  undoGroup_ = new QUndoGroup(this);
  // An undo may show only once the canvas is drawn anew, a slice at a time.
  engine_.SetOnRedrawn([this] { UpdateInputShape(); });
  CLOG(INFO) << "screen annotation made";
}

void ScreenAnnotation::OnInit(QRect rect, int page) {
  CLOG(INFO) << "page " << page << (rect.isValid() ? ", slide-show area" : ", whole screen");
  transparentBackground_ = false;
  if (rect.isValid()) {
    drawingRect_ = ScaleRectByDevicePixelRatio(rect);
  }
  engine_.Attach(this, std::make_shared<ScreenAnnotationPluginMapper>(&engine_));
  if (!IsRectEmpty(drawingRect_)) {
    engine_.SetDrawingArea(drawingRect_);
  }
  engine_.SetWritingEnabled(true);
  engine_.SetAutoUpdate(false);
  engine_.SetPenColor(0, penColor_);
  engine_.SetPenWidth(0, penWidth_);
  phonePen_ = engine_.AddPen(penColor_);
  engine_.SetPenWidth(phonePen_, penWidth_);
  engine_.SetUndoGroup(undoGroup_);
  SwitchPage(page);

  // No window manager sizes an override-redirect window: it is placed on the primary screen
  // itself, and raised, so it covers the screen and lies on top.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(screen->geometry());
  }
  setWindowState(Qt::WindowFullScreen);
  show();
  raise();
  update();
  UpdateInputShape();
}

void ScreenAnnotation::OnSetPen(uint color, int width) {
  OnSetPenColor(color);
  OnSetPenWidth(static_cast<uint>(width));
}

void ScreenAnnotation::OnSetPenColor(uint color) {
  penColor_ = color == kWhite ? kRed : color;
  engine_.SetPenColorIfPenUp(0, penColor_);
  engine_.SetPenColorIfPenUp(phonePen_, penColor_);
}

void ScreenAnnotation::OnSetPenWidth(uint width) {
  // The phone's width crossed the signal unsigned; a negative one comes back here.
  penWidth_ = std::clamp(static_cast<int>(width), AnnotationPlugin::kMinPenWidth, AnnotationPlugin::kMaxPenWidth);
  engine_.SetPenWidth(0, penWidth_);
  engine_.SetPenWidth(phonePen_, penWidth_);
}

void ScreenAnnotation::OnAnnotationDown(int x, int y) {
  engine_.PenDown(phonePen_, QPoint(x, y));
  // A press on a pen still down records its open stroke.
  UpdateInputShape();
}

void ScreenAnnotation::OnAnnotationUp(int x, int y) {
  engine_.PenUp(phonePen_, QPoint(x, y));
  RepaintDirty();
  UpdateInputShape();
}

void ScreenAnnotation::OnAnnotationMove(int x, int y) {
  engine_.PenMove(phonePen_, QPoint(x, y));
  RepaintDirty();
}

void ScreenAnnotation::OnClear() {
  QUndoStack* stack = undoGroup_->activeStack();
  if (stack == nullptr) {
    return;
  }
  CLOG(INFO) << "page " << currentPage_;
  stack->clear();
  engine_.Reset();
  RepaintDirty();
  UpdateInputShape();
}

void ScreenAnnotation::OnEnableWritting(bool bEnable) { engine_.SetWritingEnabled(bEnable); }

void ScreenAnnotation::OnBringTop() { raise(); }

void ScreenAnnotation::OnPage(int page) {
  if (page == currentPage_) {
    return;
  }
  CLOG(INFO) << "page " << currentPage_ << " -> " << page;
  engine_.Reset();
  SwitchPage(page);
  RepaintDirty();
  UpdateInputShape();
}

void ScreenAnnotation::OnUndoRedo(int step) {
  QUndoStack* stack = undoGroup_->activeStack();
  if (stack == nullptr) {
    return;
  }
  // From no stroke (0) to every stroke of the page (count): a redo of the last one undone too.
  const long target = static_cast<long>(stack->index()) + step;
  if (target >= 0 && target <= stack->count()) {
    stack->setIndex(static_cast<int>(target));
    UpdateInputShape();
  }
}

int ScreenAnnotation::PageStrokes() const {
  const QUndoStack* stack = undoGroup_->activeStack();
  return stack != nullptr ? stack->index() : 0;
}

void ScreenAnnotation::OnTransparentBackground() {
  CLOG(INFO) << "strokes stay, the mouse passes through";
  transparentBackground_ = true;
  engine_.SetWritingEnabled(false);
  update();
  UpdateInputShape();
}

void ScreenAnnotation::OnSetCloseButtonVisible(bool visible) {
  closeBar_->setVisible(visible);
  UpdateInputShape();
}

void ScreenAnnotation::SwitchPage(int page) {
  currentPage_ = page;
  QUndoStack* stack = pageStacks_.GetStack(page);
  undoGroup_->addStack(stack);
  undoGroup_->setActiveStack(stack);
  for (int i = 0; i < stack->index(); ++i) {
    const_cast<QUndoCommand*>(stack->command(i))->redo();
  }
}

// Queued, not painted at once: pen events that come faster than the screen shows them share one
// paint, and the changed rectangle is all that is painted.
void ScreenAnnotation::RepaintDirty() { update(ToLogical(engine_.GetDirtyRect())); }

QPoint ScreenAnnotation::DevicePoint(const QMouseEvent* event) const {
  const double ratio = GetDevicePixelRatio();
  return QPoint(static_cast<int>(event->pos().x() * ratio), static_cast<int>(event->pos().y() * ratio));
}

bool ScreenAnnotation::Allowed(const QPoint& p) const {
  return IsRectEmpty(drawingRect_) || (p.x() >= drawingRect_.left && p.x() < drawingRect_.right &&
                                   p.y() >= drawingRect_.top && p.y() < drawingRect_.bottom);
}

void ScreenAnnotation::mousePressEvent(QMouseEvent* event) {
  const QPoint p = DevicePoint(event);
  if (Allowed(p)) {
    emit mousePenDown(p.x(), p.y());
  }
}

void ScreenAnnotation::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = DevicePoint(event);
  if ((event->buttons() & Qt::LeftButton) && Allowed(p)) {
    RepaintDirty();
    emit mousePenMove(p.x(), p.y());
  }
}

void ScreenAnnotation::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = DevicePoint(event);
  if (Allowed(p)) {
    RepaintDirty();
    emit mousePenUp(p.x(), p.y());
  }
}

void ScreenAnnotation::paintEvent(QPaintEvent* event) {
  const QRect r = event->rect().adjusted(-2, -2, 2, 2).intersected(ToLogical(canvasRect_));
  if (r.isEmpty()) {
    return;
  }
  const RECT d = ScaleRectByDevicePixelRatio(r);
  const QImage image = BitmapRegions::BitmapRegionToQImage(
      engine_.Canvas(), QRect(d.left, d.top, d.right - d.left, d.bottom - d.top), transparentBackground_);
  shape_.Paint(event->rect(), [&](QPainter& painter) { painter.drawImage(r, image, image.rect()); });
}

void ScreenAnnotation::resizeEvent(QResizeEvent* event) {
  const RECT r = ScaleRectByDevicePixelRatio(rect());
  if (r.left == canvasRect_.left && r.top == canvasRect_.top && r.right == canvasRect_.right &&
      r.bottom == canvasRect_.bottom) {
    return;
  }
  canvasRect_ = r;
  const QRect logical = rect();
  closeBar_->move(logical.right() - closeBar_->width(), logical.bottom() - closeBar_->height());
  engine_.SetCanvasRect(r);
  if (!IsRectEmpty(drawingRect_)) {
    engine_.SetDrawingArea(drawingRect_);
  }
  UpdateInputShape();
}

void ScreenAnnotation::closeEvent(QCloseEvent* event) {
  if (closeAccepted_) {
    event->accept();
  } else {
    event->ignore();
  }
}

void ScreenAnnotation::onClosePress() {
  CLOG(INFO) << "closed from the PC";
  closeAccepted_ = true;
  emit closedOnPC();
  close();
}

void ScreenAnnotation::UpdateInputShape() {
  // Only a window of the X server has an input shape (not one of the headless platform).
  if (QGuiApplication::platformName() != "xcb" || !testAttribute(Qt::WA_WState_Created)) {
    return;
  }
  const uintptr_t window = static_cast<uintptr_t>(winId());
  if (!transparentBackground_) {
    if (!inputShapeWhole_) {
      inputShapeWhole_ = platform::inputshape::WindowInputShape::SetWhole(window);
    }
    shape_.TakeAllClicks(true);
    return;
  }
  shape_.TakeAllClicks(false);
  std::vector<RECT> rects = InkRegion::Rects(engine_.Canvas());
  if (closeBar_->isVisible()) {
    const RECT bar = ScaleRectByDevicePixelRatio(closeBar_->geometry());
    rects.push_back(bar);
  }
  platform::inputshape::WindowInputShape::SetRects(window, rects);
  inputShapeWhole_ = false;
}
