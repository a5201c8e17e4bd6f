#include "presenter/AnnotationPlugin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUndoGroup>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>

#include "core/gui/ScreenScaling.h"
#include "platform/log/Log.h"
#include "presenter/AddAnnotationCommand.h"
#include "presenter/AnnotationPluginMapper.h"
#include "presenter/CurvePen.h"

namespace {

RECT TransformRect(const RECT& r, const QTransform& t) {
  const QPointF a = t.map(QPointF(r.left, r.top));
  const QPointF b = t.map(QPointF(r.right, r.bottom));
  return RECT{static_cast<int32_t>(std::min(a.x(), b.x())), static_cast<int32_t>(std::min(a.y(), b.y())),
              static_cast<int32_t>(std::max(a.x(), b.x())), static_cast<int32_t>(std::max(a.y(), b.y()))};
}

RECT Inflate(const RECT& r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

QRect ToLogical(const RECT& r) {
  const double ratio = GetDevicePixelRatio();
  return QRect(static_cast<int>(r.left / ratio), static_cast<int>(r.top / ratio),
               static_cast<int>((r.right - r.left) / ratio), static_cast<int>((r.bottom - r.top) / ratio));
}

QPoint ScalePointByDevicePixelRatio(const QPoint& p) {
  const double ratio = GetDevicePixelRatio();
  return QPoint(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio));
}

}  // namespace

AnnotationPlugin::~AnnotationPlugin() {
  if (widget_ != nullptr) {
    widget_->removeEventFilter(this);
  }
}

bool AnnotationPlugin::Attach(QWidget* widget, std::shared_ptr<AnnotationPluginMapper> mapper, uint32_t background) {
  if (widget_ != nullptr) {
    widget_->removeEventFilter(this);
  }
  writingEnabled_ = false;
  pens_.clear();
  widget_ = widget;
  background_ = background;
  widget_->installEventFilter(this);
  transform_ = QTransform();
  inverse_ = QTransform();
  widthFactor_ = 1.0;
  canvasRect_ = ScaleRectByDevicePixelRatio(widget_->rect());
  drawingArea_ = canvasRect_;
  canvas_ = QImage(canvasRect_.right - canvasRect_.left, canvasRect_.bottom - canvasRect_.top,
                   QImage::Format_ARGB32_Premultiplied);
  mapper_ = std::move(mapper);
  AddPen(0);
  FillCanvas(background_);
  strokes_.clear();
  clampedExit_.reset();
  lastDirtyRect_ = drawingArea_;
  return true;
}

void AnnotationPlugin::SetCanvasRect(const RECT& rect) {
  canvasRect_ = rect;
  drawingArea_ = rect;
  canvas_ = QImage(std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top),
                   QImage::Format_ARGB32_Premultiplied);
  for (const Pen& pen : pens_) {
    pen->Reset();
  }
  FillCanvas(background_);
  RenderStrokes();
  lastDirtyRect_ = drawingArea_;
}

bool AnnotationPlugin::SetDrawingArea(const RECT& rect) {
  RECT area{std::max(rect.left, canvasRect_.left), std::max(rect.top, canvasRect_.top),
            std::min(rect.right, canvasRect_.right), std::min(rect.bottom, canvasRect_.bottom)};
  if (area.left >= area.right || area.top >= area.bottom) {
    // Inverted, so that no point is inside.
    drawingArea_ = RECT{0, 0, -1, -1};
    return false;
  }
  drawingArea_ = area;
  return true;
}

int AnnotationPlugin::AddPen(uint32_t color) {
  auto pen = std::make_shared<CurvePen>();
  pen->SetColor(color);
  pens_.push_back(pen);
  return static_cast<int>(pens_.size()) - 1;
}

bool AnnotationPlugin::SetPenColor(int pen, uint32_t color) {
  if (!ValidPen(pen)) {
    return false;
  }
  pens_[pen]->SetColor(color);
  return true;
}

bool AnnotationPlugin::SetPenColorIfPenUp(int pen, uint32_t color) {
  if (!ValidPen(pen)) {
    CLOG(ERROR) << "set annotation color failed because pen index is invalid";
    return false;
  }
  if (pens_[pen]->IsDown()) {
    CLOG(ERROR) << "set annotation color failed because pen is down";
    return false;
  }
  pens_[pen]->SetColor(color);
  return true;
}

bool AnnotationPlugin::SetPenWidth(int pen, int width) {
  if (!ValidPen(pen)) {
    return false;
  }
  pens_[pen]->SetWidth(static_cast<uint32_t>(std::clamp(width, kMinPenWidth, kMaxPenWidth)));
  return true;
}

void AnnotationPlugin::SetTransform(int centreX, int centreY, int positionX, int positionY, float scale, int angle) {
  QTransform t;
  t.translate(positionX, positionY);
  t.scale(scale, scale);
  t.rotate(static_cast<float>(angle));
  t.translate(-centreX, -centreY);
  t.scale(0.2, 0.2);
  transform_ = t;
  inverse_ = t.inverted();
  widthFactor_ = 5.0f / scale;
}

bool AnnotationPlugin::Inside(const QPoint& p) const {
  return p.x() >= drawingArea_.left && p.x() <= drawingArea_.right && p.y() >= drawingArea_.top &&
         p.y() <= drawingArea_.bottom;
}

QPoint AnnotationPlugin::ClampToDrawingArea(const QPoint& p) const {
  return QPoint(std::clamp(p.x(), drawingArea_.left, std::max(drawingArea_.left, drawingArea_.right)),
                std::clamp(p.y(), drawingArea_.top, std::max(drawingArea_.top, drawingArea_.bottom)));
}

bool AnnotationPlugin::PenDown(int pen, const QPoint& p) {
  if (!ValidPen(pen) || !Inside(p)) {
    return false;
  }
  CurvePen& curve = *pens_[pen];
  if (curve.IsDown()) {
    curve.Close();
    lastDirtyRect_ = curve.SegmentRect();
    PushStrokeCommand(pen);
  }
  curve.Begin(ToStroke(p));
  clampedExit_.reset();
  return true;
}

bool AnnotationPlugin::PenMove(int pen, const QPoint& p) {
  if (!ValidPen(pen)) {
    return false;
  }
  CurvePen& curve = *pens_[pen];
  if (Inside(p)) {
    curve.MoveTo(ToStroke(p));
    curve.Render(canvas_, transform_, widthFactor_);
    lastDirtyRect_ = curve.SegmentRect();
    UpdateDirtyRegion();
    clampedExit_.reset();
  } else if (curve.IsDown() && !clampedExit_) {
    clampedExit_ = ClampToDrawingArea(p);
  }
  return true;
}

bool AnnotationPlugin::PenUp(int pen, const QPoint& p) {
  if (!ValidPen(pen)) {
    return false;
  }
  CurvePen& curve = *pens_[pen];
  QPoint end = p;
  if (!Inside(p)) {
    if (!curve.IsDown() || !clampedExit_) {
      return true;
    }
    end = *clampedExit_;
    clampedExit_.reset();
  }
  curve.End(ToStroke(end));
  lastDirtyRect_ = curve.SegmentRect();
  PushStrokeCommand(pen);
  return true;
}

void AnnotationPlugin::PushStrokeCommand(int pen) {
  QUndoStack* stack = undoGroup_ != nullptr ? undoGroup_->activeStack() : nullptr;
  if (stack == nullptr) {
    CLOG(WARNING) << "no active undo stack; the stroke is not recorded";
    return;
  }
  stack->push(new AddAnnotationCommand(std::make_shared<CurvePen>(*pens_[pen]), mapper_));
}

void AnnotationPlugin::FillCanvas(uint32_t value) {
  background_ = value;
  canvas_.fill(value);
}

void AnnotationPlugin::RenderStrokes() {
  for (const std::weak_ptr<CurvePen>& weak : strokes_) {
    if (const Pen stroke = weak.lock()) {
      stroke->Render(canvas_, transform_, widthFactor_);
    }
  }
}

void AnnotationPlugin::RenderAll() {
  FillCanvas(0);
  RenderStrokes();
  for (const Pen& pen : pens_) {
    if (pen->IsDown()) {
      pen->Render(canvas_, transform_, widthFactor_);
    }
  }
}

void AnnotationPlugin::Redraw() {
  RenderAll();
  UpdateWidget(std::nullopt);
}

void AnnotationPlugin::Redraw(const RECT& strokeRect) {
  RenderAll();
  UpdateWidget(strokeRect);
}

void AnnotationPlugin::Reset() {
  strokes_.clear();
  FillCanvas(background_);
  for (const Pen& pen : pens_) {
    pen->Reset();
  }
  lastDirtyRect_ = drawingArea_;
}

void AnnotationPlugin::AddStroke(std::weak_ptr<CurvePen> stroke) {
  if (const Pen pen = stroke.lock()) {
    pen->Render(canvas_, transform_, widthFactor_);
  }
  strokes_.push_back(std::move(stroke));
}

void AnnotationPlugin::PopStroke() {
  if (!strokes_.empty()) {
    strokes_.pop_back();
  }
}

int AnnotationPlugin::Pen0Width() const { return pens_.empty() ? 0 : static_cast<int>(pens_[0]->Width()); }

RECT AnnotationPlugin::GetDirtyRect() const {
  return Inflate(TransformRect(lastDirtyRect_, transform_), 2 * Pen0Width());
}

void AnnotationPlugin::UpdateDirtyRegion() {
  if (autoUpdate_ && widget_ != nullptr) {
    widget_->update(ToLogical(Inflate(TransformRect(lastDirtyRect_, transform_), Pen0Width())));
  }
}

void AnnotationPlugin::UpdateWidget(const std::optional<RECT>& strokeRect) {
  if (widget_ == nullptr) {
    return;
  }
  if (!strokeRect) {
    widget_->update();
    return;
  }
  widget_->update(ToLogical(Inflate(TransformRect(*strokeRect, transform_), Pen0Width())));
}

void AnnotationPlugin::Paint(QPainter& painter, const QRect& rect) const {
  if (rect.isEmpty()) {
    painter.drawImage(QPoint(0, 0), canvas_);
  } else {
    painter.drawImage(rect.topLeft(), canvas_, rect);
  }
}

bool AnnotationPlugin::eventFilter(QObject* object, QEvent* event) {
  if (writingEnabled_ && object == widget_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        PenDown(0, ScalePointByDevicePixelRatio(static_cast<QMouseEvent*>(event)->pos()));
        break;
      case QEvent::MouseButtonRelease:
        PenUp(0, ScalePointByDevicePixelRatio(static_cast<QMouseEvent*>(event)->pos()));
        break;
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) {
          PenMove(0, ScalePointByDevicePixelRatio(mouse->pos()));
        }
        break;
      }
      default:
        break;
    }
  }
  return QObject::eventFilter(object, event);
}
