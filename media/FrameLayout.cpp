#include "media/FrameLayout.h"

#include <cstdint>

FrameLayout::Rect FrameLayout::Upright(int windowWidth, int windowHeight, int frameWidth, int frameHeight) {
  if (windowWidth <= 0 || windowHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) {
    return {};
  }
  const int64_t w = windowWidth;
  const int64_t h = windowHeight;
  Rect fitted;
  if (w * frameHeight > h * frameWidth) {
    fitted.w = static_cast<int>(h * frameWidth / frameHeight);
    fitted.h = windowHeight;
  } else {
    fitted.w = windowWidth;
    fitted.h = static_cast<int>(w * frameHeight / frameWidth);
  }
  fitted.x = (windowWidth - fitted.w) / 2;
  fitted.y = (windowHeight - fitted.h) / 2;
  return fitted;
}

FrameLayout::Rect FrameLayout::Turned(int windowWidth, int windowHeight, int frameWidth, int frameHeight) {
  const Rect onScreen = Upright(windowWidth, windowHeight, frameHeight, frameWidth);
  Rect beforeTurn;
  beforeTurn.w = onScreen.h;
  beforeTurn.h = onScreen.w;
  beforeTurn.x = (windowWidth - beforeTurn.w) / 2;
  beforeTurn.y = (windowHeight - beforeTurn.h) / 2;
  return beforeTurn;
}
