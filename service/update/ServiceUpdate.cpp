#include "service/update/ServiceUpdate.h"

#include "core/notify/Singleton.h"
#include "core/update/VeskUpdateManager.h"
#include "platform/log/Log.h"

void ServiceUpdate::UpdateChecking() { CLOG(INFO) << "not available"; }

void ServiceUpdate::UpdateCheckEnd() { CLOG(INFO) << "not available"; }

bool ServiceUpdate::HandleStep() { return Singleton<VeskUpdateManager>::Instance()->HandleStep(); }
