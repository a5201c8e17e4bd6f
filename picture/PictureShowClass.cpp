#include "picture/PictureShowClass.h"

#include "platform/log/Log.h"

void PictureShowClass::TouchDownForAnnotation(int x, int y) {
  CLOG(WARNING) << "not available";
}

void PictureShowClass::TouchMoveForAnnotation(int x, int y) {
  CLOG(WARNING) << "not available";
}

void PictureShowClass::TouchUpForAnnotation(int x, int y) {
  CLOG(WARNING) << "not available";
}
