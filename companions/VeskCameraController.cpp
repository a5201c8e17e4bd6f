#include "companions/VeskCameraController.h"

#include "platform/log/Log.h"

bool VeskCameraController::Start(int threadCount) {
  CLOG(WARNING) << "not available";
  return false;
}
