#pragma once

#include "media/AirPlayControllerImpl.h"

// The AirPlay receiver. Not built yet: every operation logs "not available" and fails.
// Reached through Singleton<AirPlayController>::Instance; any thread.
class AirPlayController {
 public:
  void EnableAirPlay(int iosMajorVersion);
  void DisableAirPlay();
  bool IsReady();
  void StopMirroring();
  void StopAirPlay();
  AirPlayControllerImpl& Impl() { return impl_; }

 private:
  AirPlayControllerImpl impl_;
};
