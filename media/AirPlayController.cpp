#include "media/AirPlayController.h"

#include "platform/log/Log.h"

void AirPlayController::EnableAirPlay(int) { CLOG(WARNING) << "not available"; }

void AirPlayController::DisableAirPlay() { CLOG(WARNING) << "not available"; }

bool AirPlayController::IsReady() {
  CLOG(WARNING) << "not available";
  return false;
}

void AirPlayController::StopMirroring() { CLOG(WARNING) << "not available"; }

void AirPlayController::StopAirPlay() { CLOG(WARNING) << "not available"; }
