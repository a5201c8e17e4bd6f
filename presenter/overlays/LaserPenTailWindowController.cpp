#include "presenter/overlays/LaserPenTailWindowController.h"

#include "core/gui/WindowUtils.h"
#include "platform/log/Log.h"
#include "presenter/overlays/LaserPenTailWindow.h"

LaserPenTailWindowController::LaserPenTailWindowController() = default;

LaserPenTailWindowController::~LaserPenTailWindowController() = default;

void LaserPenTailWindowController::createWindow() {
  LOG(INFO) << "LaserPenTailWindowController::createWindow";
  window_ = std::make_shared<LaserPenTailWindow>();
}

void LaserPenTailWindowController::closeWindow() {
  LOG(INFO) << "LaserPenTailWindowController::closeWindow";
  if (window_) {
    window_->close();
    window_.reset();
  }
}

void LaserPenTailWindowController::showWindow(int x, int y) {
  if (!window_) {
    return;
  }
  window_->AddPoint(x, y);
  window_->show();
  RaiseIfActive(window_.get());
  window_->SetTimerRunning(true);
}

void LaserPenTailWindowController::hideWindow() {
  if (!window_) {
    return;
  }
  window_->ClearTails();
  window_->SetTimerRunning(false);
  window_->hide();
}

void LaserPenTailWindowController::setPenPos(int x, int y) {
  if (window_) {
    window_->AddPoint(x, y);
  }
}
