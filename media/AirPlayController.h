#pragma once

#include "media/AirPlayControllerImpl.h"

// The AirPlay receiver. Not built yet: every operation logs "not available".
// Reached through Singleton<AirPlayController>::Instance; any thread.
class AirPlayController {
 public:
  void StopMirroring();
  void StopAirPlay();
  AirPlayControllerImpl& Impl() { return impl_; }

 private:
  AirPlayControllerImpl impl_;
};
