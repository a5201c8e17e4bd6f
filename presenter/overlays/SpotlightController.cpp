#include "presenter/overlays/SpotlightController.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/log/Log.h"

SpotlightController::SpotlightController() {
  qRegisterMetaType<SpotlightCloseCallback>("SpotlightCloseCallback");
  if (QCoreApplication* application = QCoreApplication::instance()) {
    windowController_.moveToThread(application->thread());
  }
  connect(this, &SpotlightController::CreateSpotlightWindow, &windowController_,
          &SpotlightWindowController::createWindow);
  connect(this, &SpotlightController::CloseSpotlightWindow, &windowController_,
          &SpotlightWindowController::closeWindow);
  connect(this, &SpotlightController::ShowSpotlightWindow, &windowController_, &SpotlightWindowController::showWindow);
  connect(this, &SpotlightController::SpotlightMoved, &windowController_, &SpotlightWindowController::moveWindow);
  connect(this, &SpotlightController::SetSpotlightScale, &windowController_, &SpotlightWindowController::setScale);
  connect(this, &SpotlightController::BringSpotlightTop, &windowController_, &SpotlightWindowController::bringTop);
}

SpotlightController::~SpotlightController() = default;

bool SpotlightController::OpenSpotlight(SpotlightCloseCallback onClose) {
  openOrClose_.Want([this, onClose = std::move(onClose)] {
    CLOG(INFO) << "open";
    emit CreateSpotlightWindow(onClose);
    emit ShowSpotlightWindow();
  });
  return true;
}

void SpotlightController::CloseSpotlight() {
  openOrClose_.Want([this] {
    CLOG(INFO) << "close";
    emit CloseSpotlightWindow();
  });
}

void SpotlightController::MoveSpotlight(int dx, int dy) { emit SpotlightMoved(dx, dy); }

void SpotlightController::ScaleSpotlight(float factor) { emit SetSpotlightScale(factor); }

void SpotlightController::BringSpotlightToTop() { emit BringSpotlightTop(); }
