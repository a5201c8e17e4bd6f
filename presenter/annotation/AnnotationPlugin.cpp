#include "presenter/annotation/AnnotationPlugin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUndoGroup>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "core/gui/ScreenScaling.h"
#include "platform/log/Log.h"
#include "presenter/annotation/AddAnnotationCommand.h"
#include "presenter/annotation/AnnotationPluginMapper.h"
#include "presenter/annotation/CurvePen.h"
#include "presenter/annotation/InkLimits.h"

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

// Rounded outwards: the logical area covers every device pixel of `r`.
QRect ToLogical(const QRect& r) {
  const double ratio = GetDevicePixelRatio();
  const int left = static_cast<int>(std::floor(r.left() / ratio));
  const int top = static_cast<int>(std::floor(r.top() / ratio));
  const int right = static_cast<int>(std::ceil((r.left() + r.width()) / ratio));
  const int bottom = static_cast<int>(std::ceil((r.top() + r.height()) / ratio));
  return QRect(left, top, right - left, bottom - top);
}

QPoint ScalePointByDevicePixelRatio(const QPoint& p) {
  const double ratio = GetDevicePixelRatio();
  return QPoint(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio));
}

}  // namespace

AnnotationPlugin::AnnotationPlugin() : allowance_(work_.slice) {
  turn_.setSingleShot(true);
  turn_.setInterval(0);
  connect(&turn_, &QTimer::timeout, this, [this] { OnTurn(); });
}

AnnotationPlugin::~AnnotationPlugin() {
  if (widget_ != nullptr) {
    widget_->removeEventFilter(this);
  }
}

bool AnnotationPlugin::Attach(QWidget* widget, std::shared_ptr<AnnotationPluginMapper> mapper) {
  if (widget_ != nullptr) {
    widget_->removeEventFilter(this);
  }
  writingEnabled_ = false;
  pens_.clear();
  penUnder_.clear();
  penStrokes_.clear();
  widget_ = widget;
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
  ClearCanvas();
  ForgetStrokes();
  clampedExit_.reset();
  lastDirtyRect_ = drawingArea_;
  return true;
}

void AnnotationPlugin::SetCanvasRect(const RECT& rect) {
  canvasRect_ = rect;
  drawingArea_ = rect;
  canvas_ = QImage(std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top),
                   QImage::Format_ARGB32_Premultiplied);
  for (std::size_t pen = 0; pen < pens_.size(); ++pen) {
    pens_[pen]->Reset();
    ++penStrokes_[pen];
  }
  ForgetPensUnder();
  ClearCanvas();
  // What is kept was drawn on the old canvas.
  ForgetUnder();
  ForgetCheckpoints();
  rebuild_.reset();
  stray_ = false;
  if (!strokes_.empty()) {
    StartRebuild(false);
  }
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
  penUnder_.emplace_back();
  penStrokes_.push_back(0);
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
  const double widthFactor = 5.0f / scale;
  if (t == transform_ && widthFactor == widthFactor_) {
    return;
  }
  transform_ = t;
  inverse_ = t.inverted();
  widthFactor_ = widthFactor;
  // Ink drawn through the old transform: nothing kept of it holds, the canvas shows strokes no
  // longer (until it is drawn anew), and the strokes' work changes.
  ForgetUnder();
  ForgetPensUnder();
  ForgetCheckpoints();
  stray_ = true;
  for (Recorded& recorded : strokes_) {
    recorded.work = 0;
  }
  if (rebuild_) {
    rebuild_->restart = true;
  }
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
    DrawLastSegment(pen);
    PushStrokeCommand(pen);
  }
  clampedExit_.reset();
  if (!PageHasRoom()) {
    return false;
  }
  curve.Begin(ToStroke(p));
  PenBegins(pen);
  return true;
}

bool AnnotationPlugin::PenMove(int pen, const QPoint& p) {
  if (!ValidPen(pen)) {
    return false;
  }
  CurvePen& curve = *pens_[pen];
  if (Inside(p)) {
    if (!TakesMove(curve)) {
      return true;
    }
    if (!curve.IsDown()) {
      PenBegins(pen);
    }
    curve.MoveTo(ToStroke(p));
    DrawLastSegment(pen);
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
  // An up ends a stroke even at its point limit; one without a stroke would begin one.
  if (!curve.IsDown()) {
    if (!PageHasRoom()) {
      return true;
    }
    PenBegins(pen);
  }
  curve.End(ToStroke(end));
  DrawLastSegment(pen);
  PushStrokeCommand(pen);
  return true;
}

QUndoStack* AnnotationPlugin::ActiveStack() const {
  return undoGroup_ != nullptr ? undoGroup_->activeStack() : nullptr;
}

bool AnnotationPlugin::PageHasRoom() {
  const QUndoStack* stack = ActiveStack();
  if (stack == nullptr) {
    return true;  // nothing is recorded, so nothing piles up
  }
  std::size_t points = 0;
  for (int i = 0; i < stack->index(); ++i) {
    if (const auto* command = dynamic_cast<const AddAnnotationCommand*>(stack->command(i))) {
      points += command->Points();
    }
  }
  if (static_cast<std::size_t>(stack->index()) < InkLimits::kPageStrokes && points < InkLimits::kPagePoints) {
    return true;
  }
  uint64_t skipped = 0;
  if (limitLog_.Admit(skipped)) {
    CLOG(WARNING) << "the page holds " << stack->index() << " strokes of " << points
                  << " points, its most: no new stroke (" << skipped << " more held back)";
  }
  return false;
}

bool AnnotationPlugin::TakesMove(const CurvePen& curve) {
  if (!curve.IsDown()) {
    return PageHasRoom();
  }
  if (curve.Points() < InkLimits::kStrokePoints) {
    return true;
  }
  uint64_t skipped = 0;
  if (limitLog_.Admit(skipped)) {
    CLOG(WARNING) << "the stroke has " << curve.Points() << " points, its most: moves dropped until its end ("
                  << skipped << " more held back)";
  }
  return false;
}

void AnnotationPlugin::DrawLastSegment(int pen) {
  const CurvePen& curve = *pens_[pen];
  // Ink of two strokes at once: neither can be taken away by putting back what it was drawn over.
  for (std::size_t other = 0; other < pens_.size(); ++other) {
    if (static_cast<int>(other) != pen && pens_[other]->IsDown()) {
      penUnder_[other].reset();
    }
  }
  if (curve.Points() > 0) {
    const QRect ink = curve.SegmentInk(curve.Points() - 1, transform_, widthFactor_);
    if (penUnder_[pen]) {
      penUnder_[pen]->Take(canvas_, ink);
    }
    // While a canvas is drawn anew, this one only shows the pen until then.
    if (!rebuild_) {
      checkpoints_.Changed(ink);
    }
  }
  curve.RenderLastSegment(canvas_, transform_, widthFactor_);
  lastDirtyRect_ = curve.SegmentRect();
  UpdateDirtyRegion();
}

void AnnotationPlugin::PenBegins(int pen) {
  ++penStrokes_[pen];
  // What a canvas being drawn anew covers is not this one's.
  penUnder_[pen] = rebuild_ ? nullptr : std::make_unique<InkPatch>();
}

bool AnnotationPlugin::AnyPenDown() const {
  return std::any_of(pens_.begin(), pens_.end(), [](const Pen& pen) { return pen->IsDown(); });
}

void AnnotationPlugin::ForgetPensUnder() {
  for (std::unique_ptr<InkPatch>& under : penUnder_) {
    under.reset();
  }
}

void AnnotationPlugin::PushStrokeCommand(int pen) {
  std::unique_ptr<InkPatch> under = std::move(penUnder_[pen]);
  QUndoStack* stack = ActiveStack();
  if (stack == nullptr) {
    CLOG(WARNING) << "no active undo stack; the stroke is not recorded";
    stray_ = !rebuild_;
    return;
  }
  // Two pens may both have begun on the last free place: the undo depth holds all the same.
  if (static_cast<std::size_t>(stack->index()) >= InkLimits::kPageStrokes) {
    CLOG(WARNING) << "the page is full; the stroke is not recorded";
    stray_ = !rebuild_;
    return;
  }
  if (under) {
    under->Seal(canvas_);
  }
  auto stroke = std::make_shared<CurvePen>(*pens_[pen]);
  drawnStroke_ = stroke.get();
  drawnUnder_ = std::move(under);
  stack->push(new AddAnnotationCommand(stroke, mapper_));
  drawnStroke_ = nullptr;
  drawnUnder_.reset();
}

void AnnotationPlugin::ClearCanvas() { canvas_.fill(Qt::transparent); }

QRect AnnotationPlugin::InkArea(const CurvePen& stroke) const {
  const RECT r = TransformRect(stroke.DirtyRect(), transform_);
  // The transform scales the width as it scales the points.
  const double scale = std::sqrt(std::abs(transform_.determinant()));
  const int margin = static_cast<int>(std::ceil(stroke.Width() * widthFactor_ * scale / 2)) + 2;
  return QRect(QPoint(r.left - margin, r.top - margin), QPoint(r.right + margin, r.bottom + margin));
}

void AnnotationPlugin::Reset() {
  ForgetStrokes();
  ClearCanvas();
  for (std::size_t pen = 0; pen < pens_.size(); ++pen) {
    pens_[pen]->Reset();
    ++penStrokes_[pen];
  }
  ForgetPensUnder();
  lastDirtyRect_ = drawingArea_;
}

void AnnotationPlugin::ClearStrokes() {
  ForgetStrokes();
  ClearCanvas();
  ForgetPensUnder();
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

void AnnotationPlugin::UpdateWidget(const QRect& deviceArea) {
  if (widget_ != nullptr && !deviceArea.isEmpty()) {
    widget_->update(ToLogical(deviceArea));
  }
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
