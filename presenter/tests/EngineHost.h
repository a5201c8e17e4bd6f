#pragma once

#include <QImage>
#include <QUndoGroup>
#include <QUndoStack>
#include <QWidget>

#include <memory>

#include "presenter/annotation/AnnotationPlugin.h"
#include "presenter/annotation/ScreenAnnotationPluginMapper.h"
#include "tests/support/OffscreenApp.h"

namespace corvane::test {

constexpr uint32_t kRedPen = 0x0000FF;  // 0x00BBGGRR

// A widget of `width` x `height` with an engine attached as a host sets it up: pen 0 red, a phone
// pen, an active undo stack. Headless.
// Makes the application object before any widget.
struct WithOffscreenApp {
  WithOffscreenApp() { OffscreenApp(); }
};

struct EngineHost : WithOffscreenApp {
  explicit EngineHost(int width = 200, int height = 100, int penWidth = 8) {
    widget.resize(width, height);
    engine.Attach(&widget, std::make_shared<ScreenAnnotationPluginMapper>(&engine));
    engine.SetPenColor(0, kRedPen);
    engine.SetPenWidth(0, penWidth);
    phonePen = engine.AddPen(kRedPen);
    engine.SetPenWidth(phonePen, penWidth);
    group.addStack(&stack);
    group.setActiveStack(&stack);
    engine.SetUndoGroup(&group);
  }

  // A stroke from `from` to `to` through the middle, as a mouse drag would give it.
  void Stroke(QPoint from, QPoint to, int pen = 0) {
    engine.PenDown(pen, from);
    engine.PenMove(pen, (from + to) / 2);
    engine.PenMove(pen, to);
    engine.PenUp(pen, to);
  }

  // Runs the event loop until the canvas shows the strokes: work longer than a slice runs a slice
  // at a time from it.
  bool Settle() {
    return PumpUntil([this] { return !engine.Redrawing(); });
  }

  bool Inked(int x, int y) const { return qAlpha(engine.Canvas().pixel(x, y)) > 0; }
  bool Red(int x, int y) const {
    const QRgb p = engine.Canvas().pixel(x, y);
    return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
  }
  int InkedCount() const {
    int count = 0;
    const QImage& canvas = engine.Canvas();
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        count += qAlpha(canvas.pixel(x, y)) > 0 ? 1 : 0;
      }
    }
    return count;
  }
  // The inked pixels' bounds; null when there are none.
  QRect InkBounds() const {
    QRect bounds;
    const QImage& canvas = engine.Canvas();
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        if (qAlpha(canvas.pixel(x, y)) > 0) {
          bounds |= QRect(x, y, 1, 1);
        }
      }
    }
    return bounds;
  }

  QWidget widget;
  AnnotationPlugin engine;
  QUndoGroup group;
  QUndoStack stack;
  int phonePen = 1;
};

}  // namespace corvane::test
