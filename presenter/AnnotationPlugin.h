#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/geometry/Rect.h"
#include "platform/log/LogRateLimit.h"
#include "presenter/InkPatch.h"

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
// undo puts that back. So drawing or undoing a stroke costs the same however many a page holds;
// the page (the active stack) takes InkLimits' strokes and points, no more. Lives in its host;
// every call on the GUI thread.
class AnnotationPlugin : public QObject {
 public:
  static constexpr int kMinPenWidth = 3;
  static constexpr int kMaxPenWidth = 200;
  // What the engine keeps of the canvas under its strokes, in canvases. An undo of an older stroke
  // draws again every stroke where it lay.
  static constexpr std::size_t kKeptCanvases = 4;

  AnnotationPlugin() = default;
  ~AnnotationPlugin() override;

  // Starts over on `widget`: pens, strokes and canvas are made again; pen 0 is black, width 1.
  bool Attach(QWidget* widget, std::shared_ptr<AnnotationPluginMapper> mapper, uint32_t background);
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

  // Points in widget device pixels. A stroke does not begin on a full page, and a stroke that has
  // its InkLimits::kStrokePoints takes no more moves.
  bool PenDown(int pen, const QPoint& p);
  bool PenMove(int pen, const QPoint& p);
  bool PenUp(int pen, const QPoint& p);

  // Draws every recorded stroke and every pen that is down onto a cleared canvas and updates the
  // whole widget.
  void Redraw();
  // The same for the part of the canvas that `removed` covered, once it is no longer a stroke: what
  // it was drawn over is put back when the engine kept it.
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

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  using Pen = std::shared_ptr<CurvePen>;

  // A recorded stroke and what it was drawn over; null when that is not kept.
  struct Recorded {
    std::weak_ptr<CurvePen> stroke;
    std::unique_ptr<InkPatch> under;
  };

  bool ValidPen(int pen) const { return pen >= 0 && pen < static_cast<int>(pens_.size()); }
  bool Inside(const QPoint& p) const;
  QPoint ClampToDrawingArea(const QPoint& p) const;
  QPoint ToStroke(const QPoint& p) const { return inverse_.map(p); }
  void FillCanvas(uint32_t value);
  // Every stroke, or those that reach into `clip` (device pixels), drawn only there.
  void RenderStrokes(const QRect& clip = QRect());
  // A cleared canvas with the strokes and the pens that are down.
  void RenderAll();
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
  void BeginUnder(int pen);
  // The canvas changed under the strokes in progress: what they were drawn over is lost.
  void ForgetPensUnder();
  // `stroke` drawn onto the canvas, keeping what it is drawn over.
  std::unique_ptr<InkPatch> DrawKeepingUnder(const CurvePen& stroke);
  void Record(std::weak_ptr<CurvePen> stroke, std::unique_ptr<InkPatch> under);
  void ForgetStrokes();
  // Drops what the oldest strokes were drawn over until the rest fits kKeptCanvases.
  void TrimUnder();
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
  uint32_t background_ = 0;
  QUndoGroup* undoGroup_ = nullptr;
  std::vector<Recorded> strokes_;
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
