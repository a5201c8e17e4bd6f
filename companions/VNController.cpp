#include "companions/VNController.h"

#include "platform/log/Log.h"

bool VNController::Start(int threadCount) {
  CLOG(WARNING) << "not available";
  return false;
}
