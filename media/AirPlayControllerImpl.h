#pragma once

// The AirPlay receiver's server and the library's callbacks. Not built yet: every operation logs
// "not available". Owned by AirPlayController; StartServer runs once on the main thread.
class AirPlayControllerImpl {
 public:
  void StartServer();
};
