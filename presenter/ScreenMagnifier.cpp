#include "presenter/ScreenMagnifier.h"

#include "platform/log/Log.h"

void ScreenMagnifier::Start(float ratio) {
  CLOG(WARNING) << "not available";
}

void ScreenMagnifier::Zoom(float ratio, int x, int y) {
  CLOG(WARNING) << "not available";
}

void ScreenMagnifier::Stop() {
  CLOG(WARNING) << "not available";
}

bool ScreenMagnifier::MoveBy(int dx, int dy) {
  CLOG(WARNING) << "not available";
  return false;
}
