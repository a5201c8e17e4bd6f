#include "presenter/AnnotationPlugin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUndoGroup>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "core/gui/ScreenScaling.h"
#include "platform/log/Log.h"
#include "presenter/AddAnnotationCommand.h"
#include "presenter/AnnotationPluginMapper.h"
#include "presenter/CurvePen.h"
#include "presenter/InkLimits.h"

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

std::size_t BytesOf(const std::unique_ptr<InkPatch>& patch) { return patch ? patch->Bytes() : 0; }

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
  penUnder_.clear();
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
  for (const Pen& pen : pens_) {
    pen->Reset();
  }
  ForgetPensUnder();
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
  penUnder_.emplace_back();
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
    DrawLastSegment(pen);
    PushStrokeCommand(pen);
  }
  clampedExit_.reset();
  if (!PageHasRoom()) {
    return false;
  }
  curve.Begin(ToStroke(p));
  BeginUnder(pen);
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
      BeginUnder(pen);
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
    BeginUnder(pen);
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
  if (penUnder_[pen] && curve.Points() > 0) {
    penUnder_[pen]->Take(canvas_, curve.SegmentInk(curve.Points() - 1, transform_, widthFactor_));
  }
  curve.RenderLastSegment(canvas_, transform_, widthFactor_);
  lastDirtyRect_ = curve.SegmentRect();
  UpdateDirtyRegion();
}

void AnnotationPlugin::BeginUnder(int pen) { penUnder_[pen] = std::make_unique<InkPatch>(); }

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
    return;
  }
  // Two pens may both have begun on the last free place: the undo depth holds all the same.
  if (static_cast<std::size_t>(stack->index()) >= InkLimits::kPageStrokes) {
    CLOG(WARNING) << "the page is full; the stroke is not recorded";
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

void AnnotationPlugin::FillCanvas(uint32_t value) {
  background_ = value;
  canvas_.fill(value);
}

void AnnotationPlugin::RenderStrokes(const QRect& clip) {
  for (Recorded& recorded : strokes_) {
    const Pen stroke = recorded.stroke.lock();
    if (!stroke) {
      continue;
    }
    if (clip.isNull()) {
      // A canvas drawn anew: what each stroke is drawn over now.
      underBytes_ -= BytesOf(recorded.under);
      recorded.under = DrawKeepingUnder(*stroke);
      underBytes_ += BytesOf(recorded.under);
      TrimUnder();
    } else if (InkArea(*stroke).intersects(clip)) {
      // Drawn again as it was: what the strokes above it keep stays true.
      stroke->Render(canvas_, transform_, widthFactor_, clip);
    }
  }
}

std::unique_ptr<InkPatch> AnnotationPlugin::DrawKeepingUnder(const CurvePen& stroke) {
  auto under = std::make_unique<InkPatch>();
  for (std::size_t i = 0; i < stroke.Points(); ++i) {
    under->Take(canvas_, stroke.SegmentInk(i, transform_, widthFactor_));
  }
  stroke.Render(canvas_, transform_, widthFactor_);
  under->Seal(canvas_);
  return under;
}

void AnnotationPlugin::Record(std::weak_ptr<CurvePen> stroke, std::unique_ptr<InkPatch> under) {
  underBytes_ += BytesOf(under);
  strokes_.push_back(Recorded{std::move(stroke), std::move(under)});
  TrimUnder();
}

void AnnotationPlugin::TrimUnder() {
  const std::size_t budget = kKeptCanvases * static_cast<std::size_t>(canvas_.sizeInBytes());
  for (Recorded& recorded : strokes_) {
    if (underBytes_ <= budget) {
      break;
    }
    underBytes_ -= BytesOf(recorded.under);
    recorded.under.reset();
  }
}

void AnnotationPlugin::ForgetStrokes() {
  strokes_.clear();
  underBytes_ = 0;
  popped_ = nullptr;
  poppedUnder_.reset();
}

QRect AnnotationPlugin::InkArea(const CurvePen& stroke) const {
  const RECT r = TransformRect(stroke.DirtyRect(), transform_);
  // The transform scales the width as it scales the points.
  const double scale = std::sqrt(std::abs(transform_.determinant()));
  const int margin = static_cast<int>(std::ceil(stroke.Width() * widthFactor_ * scale / 2)) + 2;
  return QRect(QPoint(r.left - margin, r.top - margin), QPoint(r.right + margin, r.bottom + margin));
}

void AnnotationPlugin::RenderAll() {
  FillCanvas(0);
  ForgetPensUnder();
  RenderStrokes();
  for (const Pen& pen : pens_) {
    if (pen->IsDown()) {
      pen->Render(canvas_, transform_, widthFactor_);
    }
  }
}

void AnnotationPlugin::Redraw() {
  RenderAll();
  if (widget_ != nullptr) {
    widget_->update();
  }
}

void AnnotationPlugin::Redraw(const CurvePen& removed) {
  const std::unique_ptr<InkPatch> under = popped_ == &removed ? std::move(poppedUnder_) : nullptr;
  popped_ = nullptr;
  poppedUnder_.reset();
  QRect area;
  if (under) {
    area = under->Restore(canvas_);
  } else {
    area = InkArea(removed) & canvas_.rect();
    if (area.isEmpty()) {
      return;
    }
    background_ = 0;
    QPainter painter(&canvas_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, Qt::transparent);
    painter.end();
    RenderStrokes(area);
  }
  ForgetPensUnder();
  for (const Pen& pen : pens_) {
    if (pen->IsDown() && InkArea(*pen).intersects(area)) {
      pen->Render(canvas_, transform_, widthFactor_, area);
    }
  }
  UpdateWidget(area);
}

void AnnotationPlugin::Reset() {
  ForgetStrokes();
  FillCanvas(background_);
  for (const Pen& pen : pens_) {
    pen->Reset();
  }
  ForgetPensUnder();
  lastDirtyRect_ = drawingArea_;
}

void AnnotationPlugin::ClearStrokes() {
  ForgetStrokes();
  FillCanvas(background_);
  ForgetPensUnder();
}

void AnnotationPlugin::AddStroke(std::weak_ptr<CurvePen> stroke) {
  std::unique_ptr<InkPatch> under;
  if (const Pen pen = stroke.lock()) {
    if (pen.get() == drawnStroke_) {
      under = std::move(drawnUnder_);
    } else {
      ForgetPensUnder();
      under = DrawKeepingUnder(*pen);
    }
    UpdateWidget(InkArea(*pen) & canvas_.rect());
  }
  Record(std::move(stroke), std::move(under));
}

void AnnotationPlugin::PopStroke() {
  if (strokes_.empty()) {
    return;
  }
  Recorded& last = strokes_.back();
  popped_ = last.stroke.lock().get();
  underBytes_ -= BytesOf(last.under);
  poppedUnder_ = std::move(last.under);
  strokes_.pop_back();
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
