// AnnotationPlugin's recorded strokes: drawing them, taking them away again, and drawing the canvas
// anew in slices from the copies it keeps of itself.
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <limits>

#include "presenter/annotation/AnnotationPlugin.h"
#include "presenter/annotation/CurvePen.h"

namespace {

std::size_t PatchBytes(const std::unique_ptr<InkPatch>& patch) { return patch ? patch->Bytes() : 0; }

// A pixel copied costs a quarter of one drawn.
uint64_t CopyWork(std::size_t pixels) { return pixels / 4; }

}  // namespace

uint64_t AnnotationPlugin::SegmentWork(const CurvePen& stroke, std::size_t segment) const {
  const QRect ink = stroke.SegmentInk(segment, transform_, widthFactor_) & canvas_.rect();
  return Work::kSegmentWork + static_cast<uint64_t>(ink.width()) * static_cast<uint64_t>(ink.height());
}

uint64_t AnnotationPlugin::StrokeWork(const CurvePen& stroke, uint64_t most) const {
  uint64_t work = 0;
  for (std::size_t i = 0; i < stroke.Points() && work <= most; ++i) {
    work += SegmentWork(stroke, i);
  }
  return work;
}

uint64_t AnnotationPlugin::WorkOf(Recorded& recorded) {
  if (recorded.work == 0) {
    if (const Pen stroke = recorded.stroke.lock()) {
      recorded.work = StrokeWork(*stroke, std::numeric_limits<uint64_t>::max());
    }
  }
  return recorded.work;
}

uint64_t AnnotationPlugin::StepWork() const {
  // Steps of an eighth of a slice, so that the slice's time is looked at often enough.
  return std::min(allowance_, work_.slice / 8);
}

void AnnotationPlugin::Spend(uint64_t work) {
  allowance_ -= std::min(allowance_, work);
  // The allowance comes back once the event loop has run.
  if (!turn_.isActive()) {
    turn_.start();
  }
}

std::unique_ptr<InkPatch> AnnotationPlugin::DrawKeepingUnder(const CurvePen& stroke) {
  auto under = std::make_unique<InkPatch>();
  for (std::size_t i = 0; i < stroke.Points(); ++i) {
    const QRect ink = stroke.SegmentInk(i, transform_, widthFactor_);
    under->Take(canvas_, ink);
    checkpoints_.Changed(ink);
  }
  stroke.Render(canvas_, transform_, widthFactor_);
  under->Seal(canvas_);
  return under;
}

void AnnotationPlugin::Record(std::weak_ptr<CurvePen> stroke, std::unique_ptr<InkPatch> under, uint64_t work) {
  underBytes_ += PatchBytes(under);
  strokes_.push_back(Recorded{std::move(stroke), std::move(under), work});
  TrimUnder();
}

void AnnotationPlugin::TrimUnder() {
  const std::size_t budget = kKeptCanvases * static_cast<std::size_t>(canvas_.sizeInBytes());
  for (Recorded& recorded : strokes_) {
    if (underBytes_ <= budget) {
      break;
    }
    underBytes_ -= PatchBytes(recorded.under);
    recorded.under.reset();
  }
}

void AnnotationPlugin::ForgetUnder() {
  for (Recorded& recorded : strokes_) {
    recorded.under.reset();
  }
  underBytes_ = 0;
  popped_ = nullptr;
  poppedUnder_.reset();
}

void AnnotationPlugin::ForgetStrokes() {
  strokes_.clear();
  undone_.clear();
  ForgetUnder();
  rebuild_.reset();
  stray_ = false;
  ForgetCheckpoints();
}

void AnnotationPlugin::ForgetCheckpoints() {
  checkpoints_.Reset(canvas_.size(), 0, work_.checkpointCanvases * static_cast<std::size_t>(canvas_.sizeInBytes()));
}

void AnnotationPlugin::MaybeCheckpoint(const QImage& picture, std::size_t strokes, bool strokesAlone) {
  const InkCheckpoints::Mark newest = checkpoints_.Newest();
  uint64_t since = 0;
  for (std::size_t i = newest.strokes; i < strokes; ++i) {
    since += WorkOf(strokes_[i]);
  }
  if (since < work_.spacing) {
    return;
  }
  if (strokesAlone) {
    Spend(CopyWork(checkpoints_.Take(picture, InkCheckpoints::Mark{strokes, since})));
  } else if (since >= 2 * work_.spacing) {
    // Ink of a pen kept down leaves no moment for a copy: a canvas drawn anew takes its copies.
    StartRebuild(false);
  }
}

void AnnotationPlugin::AddStroke(std::weak_ptr<CurvePen> stroke) {
  const Pen pen = stroke.lock();
  if (!undone_.empty() && pen && undone_.back().lock() == pen) {
    undone_.pop_back();  // a redo: the copies above still hold
  } else if (!undone_.empty()) {
    undone_.clear();
    checkpoints_.DropAbove(strokes_.size());
  }
  if (!pen || rebuild_) {
    Record(std::move(stroke), nullptr, 0);
    // A copy that a redo reached is nearer than what the rebuild drew.
    if (rebuild_ && checkpoints_.Nearest(strokes_.size()).strokes > rebuild_->drawn) {
      rebuild_->restart = true;
    }
    return;
  }
  if (pen.get() == drawnStroke_) {
    Record(std::move(stroke), std::move(drawnUnder_), 0);
    UpdateWidget(InkArea(*pen) & canvas_.rect());
  } else {
    const bool onStrokes = CanvasIsStrokes();
    const uint64_t work = StrokeWork(*pen, allowance_);
    if (!onStrokes || work > allowance_) {
      Record(std::move(stroke), nullptr, 0);
      StartRebuild(onStrokes && checkpoints_.Nearest(strokes_.size()).strokes < strokes_.size());
      return;
    }
    Spend(work);
    Record(std::move(stroke), DrawKeepingUnder(*pen), work);
    UpdateWidget(InkArea(*pen) & canvas_.rect());
  }
  MaybeCheckpoint(canvas_, strokes_.size(), CanvasIsStrokes());
}

void AnnotationPlugin::PopStroke() {
  if (strokes_.empty()) {
    return;
  }
  Recorded& last = strokes_.back();
  popped_ = last.stroke.lock().get();
  underBytes_ -= PatchBytes(last.under);
  poppedUnder_ = std::move(last.under);
  undone_.push_back(std::move(last.stroke));
  strokes_.pop_back();
  if (rebuild_ && strokes_.size() < rebuild_->drawn + (rebuild_->segments > 0 ? 1 : 0)) {
    rebuild_->restart = true;  // its canvas holds the stroke
  }
}

void AnnotationPlugin::Redraw() {
  if (rebuild_) {
    rebuild_->restart = true;
  } else {
    StartRebuild(false);
  }
}

void AnnotationPlugin::Redraw(const CurvePen& removed) {
  const std::unique_ptr<InkPatch> under = popped_ == &removed ? std::move(poppedUnder_) : nullptr;
  popped_ = nullptr;
  poppedUnder_.reset();
  if (rebuild_) {
    return;  // the canvas being drawn anew leaves it out
  }
  if (under && !AnyPenDown() && CopyWork(under->Pixels()) <= allowance_) {
    Spend(CopyWork(under->Pixels()));
    const QRect area = under->Restore(canvas_);
    checkpoints_.Changed(area);
    ForgetPensUnder();
    UpdateWidget(area);
    return;
  }
  StartRebuild(false);
}

void AnnotationPlugin::StartRebuild(bool fromCanvas) {
  rebuild_ = std::make_unique<Rebuild>();
  if (fromCanvas) {
    // The canvas shows every stroke but the last.
    rebuild_->canvas = canvas_;
    rebuild_->restart = false;
    rebuild_->restored = checkpoints_.TileCount();
    rebuild_->drawn = strokes_.size() - 1;
  }
  ForgetPensUnder();
  if (allowance_ > 0) {
    RunSlices();
  } else if (!turn_.isActive()) {
    turn_.start();
  }
}

void AnnotationPlugin::OnTurn() {
  allowance_ = work_.slice;
  if (rebuild_) {
    ++done_.slices;
    RunSlices();
  }
}

void AnnotationPlugin::RunSlices() {
  QElapsedTimer clock;
  clock.start();
  while (rebuild_ && allowance_ > 0) {
    RebuildStep();
    if (clock.elapsed() >= work_.sliceMilliseconds) {
      allowance_ = 0;
    }
  }
  if (rebuild_ && !turn_.isActive()) {
    turn_.start();
  }
}

void AnnotationPlugin::RebuildStep() {
  Rebuild& r = *rebuild_;
  if (r.restart || (r.restored < checkpoints_.TileCount() && checkpoints_.Nearest(r.base).strokes != r.base)) {
    RestartRebuild();
  } else if (r.restored < checkpoints_.TileCount()) {
    // A few tiles at a time: memory written for the first time may cost more than the count says.
    const std::size_t tile = static_cast<std::size_t>(InkCheckpoints::kTile) * InkCheckpoints::kTile;
    const std::size_t last = r.restored + std::clamp<std::size_t>(StepWork() / CopyWork(tile), 1, 16);
    Spend(CopyWork(checkpoints_.Restore(r.canvas, r.base, r.restored, last)));
    r.restored = std::min(last, checkpoints_.TileCount());
  } else if (r.drawn < strokes_.size()) {
    DrawStrokeStep();
  } else if (!DrawPensStep()) {
    ShowRebuilt();
  }
}

void AnnotationPlugin::RestartRebuild() {
  Rebuild& r = *rebuild_;
  // A copy that shows a stroke whose command is gone shows ink no stroke holds.
  for (std::size_t i = 0; i < strokes_.size(); ++i) {
    if (strokes_[i].stroke.expired()) {
      checkpoints_.DropAbove(i);
      break;
    }
  }
  if (std::any_of(undone_.begin(), undone_.end(), [](const auto& stroke) { return stroke.expired(); })) {
    undone_.clear();
    checkpoints_.DropAbove(strokes_.size());
  }
  const InkCheckpoints::Mark base = checkpoints_.Nearest(strokes_.size());
  checkpoints_.From(base.strokes);
  // A canvas of its own, that the shown one does not share.
  if (r.canvas.size() != canvas_.size() || !r.canvas.isDetached()) {
    r.canvas = QImage(canvas_.size(), QImage::Format_ARGB32_Premultiplied);
  }
  r.restart = false;
  r.base = base.strokes;
  r.restored = 0;
  r.drawn = base.strokes;
  r.segments = 0;
  r.under.reset();
  r.pensUnder.reset();
  r.penSegments.clear();
  Spend(Work::kSegmentWork);
}

void AnnotationPlugin::DrawStrokeStep() {
  Rebuild& r = *rebuild_;
  Recorded& recorded = strokes_[r.drawn];
  const Pen stroke = recorded.stroke.lock();
  if (!stroke) {
    ++r.drawn;
    r.segments = 0;
    return;
  }
  if (r.segments == 0) {
    r.under = std::make_unique<InkPatch>();
  }
  std::size_t end = r.segments;
  uint64_t work = 0;
  while (end < stroke->Points() && (work == 0 || work < StepWork())) {
    const QRect ink = stroke->SegmentInk(end, transform_, widthFactor_);
    r.under->Take(r.canvas, ink);
    checkpoints_.Changed(ink);
    work += SegmentWork(*stroke, end);
    ++end;
  }
  stroke->RenderSegments(r.segments, end, r.canvas, transform_, widthFactor_);
  r.segments = end;
  Spend(work);
  if (end < stroke->Points()) {
    return;
  }
  r.under->Seal(r.canvas);
  underBytes_ -= PatchBytes(recorded.under);
  recorded.under = std::move(r.under);
  underBytes_ += PatchBytes(recorded.under);
  TrimUnder();
  ++r.drawn;
  r.segments = 0;
  ++done_.strokesRedrawn;
  MaybeCheckpoint(r.canvas, r.drawn, true);
}

bool AnnotationPlugin::DrawPensStep() {
  Rebuild& r = *rebuild_;
  if (r.pensUnder) {
    // A stroke recorded, undone or begun since the pens' ink was drawn: it goes, and is drawn again.
    bool stale = r.pensAfter != strokes_.size() || r.penStrokes != penStrokes_;
    for (std::size_t pen = 0; pen < pens_.size() && !stale; ++pen) {
      stale = r.penSegments[pen] > 0 && (!pens_[pen]->IsDown() || r.penSegments[pen] > pens_[pen]->Points());
    }
    if (stale) {
      Spend(CopyWork(r.pensUnder->Pixels()));
      r.pensUnder->Restore(r.canvas);
      r.pensUnder.reset();
      return true;
    }
  } else {
    if (!AnyPenDown()) {
      return false;
    }
    r.pensUnder = std::make_unique<InkPatch>();
    r.penSegments.assign(pens_.size(), 0);
    r.penStrokes = penStrokes_;
    r.pensAfter = strokes_.size();
  }
  uint64_t work = 0;
  bool more = false;
  for (std::size_t pen = 0; pen < pens_.size(); ++pen) {
    const CurvePen& curve = *pens_[pen];
    if (!curve.IsDown()) {
      continue;
    }
    std::size_t end = r.penSegments[pen];
    while (end < curve.Points() && (work == 0 || work < StepWork())) {
      const QRect ink = curve.SegmentInk(end, transform_, widthFactor_);
      r.pensUnder->Take(r.canvas, ink);
      checkpoints_.Changed(ink);
      work += SegmentWork(curve, end);
      ++end;
    }
    curve.RenderSegments(r.penSegments[pen], end, r.canvas, transform_, widthFactor_);
    r.penSegments[pen] = end;
    more = more || end < curve.Points();
  }
  Spend(work);
  return more;
}

void AnnotationPlugin::ShowRebuilt() {
  canvas_ = std::move(rebuild_->canvas);
  rebuild_.reset();
  stray_ = false;
  ForgetPensUnder();
  if (widget_ != nullptr) {
    widget_->update();
  }
  if (onRedrawn_) {
    onRedrawn_();
  }
}
