#include "service/update/ServiceUpdate.h"

#include "platform/log/Log.h"

void ServiceUpdate::UpdateChecking() { CLOG(INFO) << "not available"; }

void ServiceUpdate::UpdateCheckEnd() { CLOG(INFO) << "not available"; }

bool ServiceUpdate::HandleStep() {
  CLOG(INFO) << "not available";
  return false;
}
