#include "platform/inputshape/ShapeConnection.h"

#include <X11/extensions/shape.h>

#include "platform/desktop/DisplayConnections.h"
#include "platform/log/Log.h"

namespace platform::inputshape {

ShapeConnection::ShapeConnection() {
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
    return;
  }
  Begin();
}

ShapeConnection::~ShapeConnection() {
  if (display_ != nullptr) {
    Finish();
    desktop::DisplayConnections::Close(display_);
  }
}

void ShapeConnection::Begin() {
  if (display_ != nullptr) {
    expected_ = std::make_unique<desktop::X11Errors::Expected>(display_);
  }
}

bool ShapeConnection::Finish() {
  if (display_ == nullptr) {
    return false;
  }
  if (!expected_) {
    Begin();  // nothing was asked since the last Finish; the sync still tells of a broken connection
  }
  const bool ok = expected_->Sync() == 0 && !desktop::X11Errors::Broken(display_);
  expected_.reset();
  return ok;
}

}  // namespace platform::inputshape
