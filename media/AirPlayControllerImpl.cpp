#include "media/AirPlayControllerImpl.h"

#include "platform/log/Log.h"

void AirPlayControllerImpl::StartServer() { CLOG(WARNING) << "not available"; }
