#include "mainwindow/FrameHitTest.h"

FrameHitTest::Code FrameHitTest::At(int x, int y, int width, int height, bool overChild) {
  if (overChild) {
    return kLeftAlone;
  }
  const bool left = x >= 1 && x <= kBand;
  const bool right = x >= width - kBand && x <= width - 1;
  const bool top = y >= 1 && y <= kBand;
  const bool bottom = y >= height - kBand && y <= height - 1;
  if (top && left) return kTopLeft;
  if (top && right) return kTopRight;
  if (bottom && left) return kBottomLeft;
  if (bottom && right) return kBottomRight;
  if (left) return kLeft;
  if (right) return kRight;
  if (top) return kTop;
  if (bottom) return kBottom;
  return kCaption;
}
