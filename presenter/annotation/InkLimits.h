#pragma once

#include <cstddef>

// How much ink one page holds: a page is a slide or whiteboard page of the screen annotation, one
// photo of the picture windows, or the picture show's full view. A teacher's lesson stays well
// inside; a phone that sends pen bytes without end can neither fill the memory nor make drawing a
// page again (after an undo, a zoom, a page switch) take long. Any thread.
class InkLimits {
 public:
  // Points of one stroke: a few minutes of writing without lifting the pen. Moves beyond it are
  // dropped; the stroke still ends at its up.
  static constexpr std::size_t kStrokePoints = 5000;
  // Strokes of one page; each of them can be undone, so this is the undo depth as well. A stroke
  // begun on a full page is not drawn.
  static constexpr std::size_t kPageStrokes = 1000;
  // Points of all the strokes of one page.
  static constexpr std::size_t kPagePoints = 200000;
};
