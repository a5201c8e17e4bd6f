#include "platform/inputshape/ShapeConnection.h"

#include <X11/extensions/shape.h>

#include "platform/desktop/DisplayConnections.h"
#include "platform/log/Log.h"

namespace platform::inputshape {

namespace {

thread_local bool t_failed = false;

int KeepGoing(Display*, XErrorEvent* error) {
  CLOG(ERROR) << "X error " << static_cast<int>(error->error_code);
  t_failed = true;
  return 0;
}

}  // namespace

ShapeConnection::ShapeConnection() {
  Begin();
  bool shape = false;
  display_ = desktop::DisplayConnections::Open([&shape](Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    shape = XShapeQueryExtension(display, &eventBase, &errorBase) != 0;
  });
  if (display_ == nullptr) {
    CLOG(ERROR) << "no X display";
    return;
  }
  if (!shape) {
    CLOG(ERROR) << "the X server has no shape extension";
    desktop::DisplayConnections::Close(display_);
    display_ = nullptr;
  }
}

ShapeConnection::~ShapeConnection() {
  if (display_ != nullptr) {
    Begin();
    desktop::DisplayConnections::Close(display_);
  }
  Release();
}

void ShapeConnection::Begin() {
  if (!trapping_) {
    previous_ = XSetErrorHandler(KeepGoing);
    trapping_ = true;
  }
  t_failed = false;
}

bool ShapeConnection::Finish() {
  if (display_ != nullptr) {
    XSync(display_, False);
  }
  const bool ok = display_ != nullptr && !t_failed;
  Release();
  return ok;
}

void ShapeConnection::Release() {
  if (trapping_) {
    XSetErrorHandler(previous_);
    trapping_ = false;
  }
}

}  // namespace platform::inputshape
