#include "presenter/LaserPenController.h"

#include "platform/log/Log.h"

void LaserPenController::OpenLaserPen(int cursor) {
  CLOG(WARNING) << "not available";
}

void LaserPenController::SetCursor(int cursor) {
  CLOG(WARNING) << "not available";
}

void LaserPenController::CloseLaserPen() {
  CLOG(WARNING) << "not available";
}
