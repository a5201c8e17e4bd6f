#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTransform>

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/geometry/Rect.h"
#include "platform/log/LogRateLimit.h"
#include "presenter/annotation/InkCheckpoints.h"
#include "presenter/annotation/InkPatch.h"

class AnnotationPluginMapper;
class CurvePen;
class QPainter;
class QUndoGroup;
class QUndoStack;
class QWidget;

// The stroke engine of every pen drawing over a widget. Attached to a host widget, it is the
// widget's event filter (mouse strokes with pen 0 while writing is enabled), takes phone pen events
// from the host, draws them onto its own canvas in the widget's device pixels and records every
// finished stroke as a command on the active stack of the host's undo group. Strokes are kept in
// stroke space: device pixels through the inverse of the engine's transform. A move draws only its
// new segment and a recorded stroke only itself; the engine keeps what each recorded stroke was
// drawn over (an InkPatch, up to kKeptCanvases canvases' worth, the newest strokes first), and an
// undo puts that back. Any other change (an older undo, a step of many, a redo, a new canvas or
// transform) is made by drawing the canvas anew from the nearest of the copies it keeps of itself
// every Work::spacing of drawing (InkCheckpoints), so it costs at most that much drawing plus a
// stroke. Such work runs a Work::slice at a time, and the event loop runs between slices; the
// canvas shows what it showed until the new one is whole. The page (the active stack) takes
// InkLimits' strokes and points, no more. Lives in its host; every call on the GUI thread.
class AnnotationPlugin : public QObject {
 public:
  static constexpr int kMinPenWidth = 3;
  static constexpr int kMaxPenWidth = 200;
  // What the engine keeps of the canvas under its strokes, in canvases.
  static constexpr std::size_t kKeptCanvases = 4;

  // Drawing work, counted in pixels a segment may cover (its bounds) plus kSegmentWork for each
  // segment; a pixel copied counts a quarter.
  struct Work {
    static constexpr uint64_t kSegmentWork = 2000;
    // Done at a time on the GUI thread before its event loop runs again, and the time that may take
    // at most (a machine slower than the count assumes, or memory first touched).
    uint64_t slice = 4000000;
    int sliceMilliseconds = 10;
    // Drawn between two copies of the canvas.
    uint64_t spacing = 40000000;
    // What the copies of the canvas may take, in canvases.
    std::size_t checkpointCanvases = 4;
  };
  // What the engine did, for tests and benchmarks.
  struct Done {
    // Slices of work run from the event loop.
    uint64_t slices = 0;
    // Strokes drawn while drawing the canvas anew.
    uint64_t strokesRedrawn = 0;
  };

  AnnotationPlugin();
  ~AnnotationPlugin() override;

  // Starts over on `widget`: pens, strokes and canvas are made again; pen 0 is black, width 1. The
  // canvas is transparent where no ink lies: the widget's own painting shows there.
  bool Attach(QWidget* widget, std::shared_ptr<AnnotationPluginMapper> mapper);
  // A new canvas of the rectangle's size (device pixels). Pens are reset; the strokes stay and are
  // drawn onto it again.
  void SetCanvasRect(const RECT& rect);
  // Limits input to `rect` within the canvas; false (and no input anywhere) when they do not meet.
  bool SetDrawingArea(const RECT& rect);

  // `color` is 0x00BBGGRR. Pen operations return false for a bad index.
  int AddPen(uint32_t color);
  bool SetPenColor(int pen, uint32_t color);
  bool SetPenColorIfPenUp(int pen, uint32_t color);
  // Kept to kMinPenWidth..kMaxPenWidth: a huge width stalls the stroker.
  bool SetPenWidth(int pen, int width);
  // A stroke-space point q reaches the widget as ((q * 0.2 - centre) rotated by `angle` degrees,
  // scaled by `scale`) + position; widths are multiplied by 5 / scale, so they keep their size.
  void SetTransform(int centreX, int centreY, int positionX, int positionY, float scale, int angle);
  void SetUndoGroup(QUndoGroup* group) { undoGroup_ = group; }
  void SetWritingEnabled(bool enabled) { writingEnabled_ = enabled; }
  bool IsWritingEnabled() const { return writingEnabled_; }
  void SetAutoUpdate(bool enabled) { autoUpdate_ = enabled; }
  // Called once a canvas drawn anew is shown.
  void SetOnRedrawn(std::function<void()> onRedrawn) { onRedrawn_ = std::move(onRedrawn); }
  void SetWorkForTesting(const Work& work) {
    work_ = work;
    allowance_ = work.slice;
    ForgetCheckpoints();
  }

  // Points in widget device pixels. A stroke does not begin on a full page, and a stroke that has
  // its InkLimits::kStrokePoints takes no more moves.
  bool PenDown(int pen, const QPoint& p);
  bool PenMove(int pen, const QPoint& p);
  bool PenUp(int pen, const QPoint& p);

  // Draws every recorded stroke and every pen that is down onto a cleared canvas and updates the
  // whole widget (in slices).
  void Redraw();
  // Takes away what `removed` drew, once it is no longer a stroke: what it was drawn over is put
  // back when the engine kept it, else the canvas is drawn anew from its nearest copy.
  void Redraw(const CurvePen& removed);
  // Forgets the strokes, clears the canvas and resets the pens; the widget is not updated.
  void Reset();
  // Forgets the strokes and clears the canvas, for strokes that are then added again.
  void ClearStrokes();
  // Draws the stroke on top of the others (unless this engine drew it already as it was written)
  // and updates the widget where it lies.
  void AddStroke(std::weak_ptr<CurvePen> stroke);
  // Forgets the last stroke; what it was drawn over waits for the Redraw of that stroke.
  void PopStroke();

  // The last pen event's area in device pixels, grown by twice pen 0's width.
  RECT GetDirtyRect() const;
  // Draws the canvas at the same place: all of it for an empty `rect`.
  void Paint(QPainter& painter, const QRect& rect) const;
  const QImage& Canvas() const { return canvas_; }
  // Whether a canvas is being drawn anew; the canvas shows the strokes once it is not.
  bool Redrawing() const { return rebuild_ != nullptr; }
  const Done& WorkDone() const { return done_; }
  std::size_t CheckpointBytes() const { return checkpoints_.Bytes(); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  using Pen = std::shared_ptr<CurvePen>;

  // A recorded stroke and what it was drawn over; null when that is not kept.
  struct Recorded {
    std::weak_ptr<CurvePen> stroke;
    std::unique_ptr<InkPatch> under;
    // Its drawing work through the transform; 0 until counted.
    uint64_t work = 0;
  };
  // A canvas being drawn anew: from a copy (or the canvas as it stood), stroke by stroke and
  // segment by segment, then the pens that are down.
  struct Rebuild {
    QImage canvas;
    // Start again from the nearest copy.
    bool restart = true;
    // The copy it starts from, and how many of its tiles are written.
    std::size_t base = 0;
    std::size_t restored = 0;
    // Strokes drawn whole, and segments of the next one.
    std::size_t drawn = 0;
    std::size_t segments = 0;
    std::unique_ptr<InkPatch> under;
    // Once every stroke is drawn: what the pens' ink covers, and how much of each pen is drawn.
    std::unique_ptr<InkPatch> pensUnder;
    std::vector<std::size_t> penSegments;
    std::vector<uint64_t> penStrokes;
    std::size_t pensAfter = 0;
  };

  bool ValidPen(int pen) const { return pen >= 0 && pen < static_cast<int>(pens_.size()); }
  bool Inside(const QPoint& p) const;
  QPoint ClampToDrawingArea(const QPoint& p) const;
  QPoint ToStroke(const QPoint& p) const { return inverse_.map(p); }
  // No ink anywhere.
  void ClearCanvas();
  // The device pixels that `stroke`'s ink may cover.
  QRect InkArea(const CurvePen& stroke) const;
  QUndoStack* ActiveStack() const;
  // Whether the active page takes one more stroke; logs when it does not.
  bool PageHasRoom();
  // Whether `curve` may take a move: a stroke under its point limit, or a new one on a page with room.
  bool TakesMove(const CurvePen& curve);
  // Draws the segment `pen` just emitted and updates the widget there.
  void DrawLastSegment(int pen);
  // `pen` begins a stroke: what it is drawn over is kept from now on.
  void PenBegins(int pen);
  // The canvas changed under the strokes in progress: what they were drawn over is lost.
  void ForgetPensUnder();
  // `stroke` drawn onto the canvas, keeping what it is drawn over.
  std::unique_ptr<InkPatch> DrawKeepingUnder(const CurvePen& stroke);
  void Record(std::weak_ptr<CurvePen> stroke, std::unique_ptr<InkPatch> under, uint64_t work);
  void ForgetStrokes();
  // Drops what the oldest strokes were drawn over until the rest fits kKeptCanvases.
  void TrimUnder();
  void ForgetUnder();
  // Forgets the copies of the canvas: they no longer show what it would.
  void ForgetCheckpoints();
  bool AnyPenDown() const;
  // The canvas shows the recorded strokes and no other ink.
  bool CanvasIsStrokes() const { return !rebuild_ && !stray_ && !AnyPenDown(); }
  uint64_t SegmentWork(const CurvePen& stroke, std::size_t segment) const;
  // A stroke's work, or more than `most` once it is past it.
  uint64_t StrokeWork(const CurvePen& stroke, uint64_t most) const;
  uint64_t WorkOf(Recorded& recorded);
  // Takes `work` out of this turn of the event loop's allowance.
  void Spend(uint64_t work);
  // The work one step of a rebuild may do.
  uint64_t StepWork() const;
  // A copy of `picture`, which shows the first `strokes` strokes, when a spacing's worth of drawing
  // was done since the newest copy; while other ink lies on it, a rebuild after two spacings.
  void MaybeCheckpoint(const QImage& picture, std::size_t strokes, bool strokesAlone);
  // Draws the canvas anew: from the canvas as it stands (when it shows the strokes but the last few
  // alone), else from the nearest copy; its first slice at once when this turn allows.
  void StartRebuild(bool fromCanvas);
  void OnTurn();
  void RunSlices();
  void RebuildStep();
  void RestartRebuild();
  void DrawStrokeStep();
  // False once every pen that is down is drawn whole.
  bool DrawPensStep();
  void ForgetPensInk();
  void ShowRebuilt();
  void PushStrokeCommand(int pen);
  void UpdateDirtyRegion();
  void UpdateWidget(const QRect& deviceArea);
  int Pen0Width() const;

  QWidget* widget_ = nullptr;
  QImage canvas_;
  RECT canvasRect_;
  RECT drawingArea_;
  RECT lastDirtyRect_;
  bool writingEnabled_ = false;
  bool autoUpdate_ = true;
  std::vector<Pen> pens_;
  QUndoGroup* undoGroup_ = nullptr;
  std::vector<Recorded> strokes_;
  // The strokes undone, the last undone last: while a redo brings them back in turn, the copies of
  // the canvas with them still hold.
  std::vector<std::weak_ptr<CurvePen>> undone_;
  InkCheckpoints checkpoints_;
  std::unique_ptr<Rebuild> rebuild_;
  // The canvas shows ink that the recorded strokes do not make (a stroke the page had no room for,
  // strokes through an old transform) until it is drawn anew.
  bool stray_ = false;
  // By pen: how many strokes it began, so that a rebuild sees a pen begin a new one.
  std::vector<uint64_t> penStrokes_;
  Work work_;
  // What this turn of the event loop may still do.
  uint64_t allowance_ = 0;
  QTimer turn_;
  Done done_;
  std::function<void()> onRedrawn_;
  // By pen: what its stroke in progress is drawn over; null once something else drew there.
  std::vector<std::unique_ptr<InkPatch>> penUnder_;
  std::size_t underBytes_ = 0;
  // The stroke popped last and what it was drawn over, for the redraw that follows.
  const CurvePen* popped_ = nullptr;
  std::unique_ptr<InkPatch> poppedUnder_;
  QTransform transform_;
  QTransform inverse_;
  std::shared_ptr<AnnotationPluginMapper> mapper_;
  double widthFactor_ = 1.0;
  std::optional<QPoint> clampedExit_;
  // The stroke being recorded, whose ink this engine's canvas shows already, and what it was drawn
  // over.
  const CurvePen* drawnStroke_ = nullptr;
  std::unique_ptr<InkPatch> drawnUnder_;
  platform::LogRateLimit limitLog_{1, std::chrono::seconds(1)};
};
