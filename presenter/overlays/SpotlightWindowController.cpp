#include "presenter/overlays/SpotlightWindowController.h"

#include "core/gui/WindowUtils.h"
#include "platform/log/Log.h"
#include "presenter/overlays/SpotlightWindow.h"

SpotlightWindowController::SpotlightWindowController() = default;

SpotlightWindowController::~SpotlightWindowController() = default;

void SpotlightWindowController::createWindow(SpotlightCloseCallback onClose) {
  LOG(INFO) << "SpotlightWindowController::createWindow";
  window_ = std::make_shared<SpotlightWindow>(std::move(onClose));
}

void SpotlightWindowController::closeWindow() {
  LOG(INFO) << "SpotlightWindowController::closeWindow";
  if (window_) {
    window_->close();
    window_.reset();
    LOG(INFO) << "close spotlight window success.";
  }
}

void SpotlightWindowController::showWindow() {
  if (window_) {
    window_->show();
    RaiseIfActive(window_.get());
  }
}

void SpotlightWindowController::moveWindow(int x, int y) {
  if (window_) {
    window_->MoveSpot(x, y);
  }
}

void SpotlightWindowController::setScale(float scale) {
  if (window_) {
    window_->ScaleSpot(scale);
  }
}

void SpotlightWindowController::bringTop() {
  if (window_) {
    window_->raise();
  }
}
