#include "media/AirPlayController.h"

#include "platform/log/Log.h"

void AirPlayController::StopMirroring() { CLOG(WARNING) << "not available"; }

void AirPlayController::StopAirPlay() { CLOG(WARNING) << "not available"; }
