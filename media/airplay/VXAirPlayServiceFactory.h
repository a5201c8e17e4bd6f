#pragma once

#include <memory>
#include <string>

#include "media/airplay/AirPlayPublisher.h"
#include "platform/airplay/libairplay.h"

class VXMediaAirPlayService;

// The AirPlay library's service factory: one service (connection) at a time, offered to the
// controller on every create. A service whose descriptor went to the library lives until the
// library destroys it, even when a later offer of it is refused. Library threads call it; the
// factory lock serialises create and destroy.
class VXAirPlayServiceFactory {
 public:
  // The current service's name; empty when there is none.
  static std::string CurrentServiceName();

  static AirPlayServiceDescriptor* Create(const char* name);
  static void Destroy(AirPlayServiceDescriptor* descriptor);

 private:
  // The current service when it has this name, a new current one when there is none; null when
  // another name holds the place. `existed` tells whether it was there already.
  static std::shared_ptr<VXMediaAirPlayService> GetOrCreateAirPlayService(const std::string& name, bool& existed);
  static std::shared_ptr<VXMediaAirPlayService> GetCurrentAirPlayService();
  static void ResetCurrentAirPlayService();
};

AirPlayServiceDescriptor* create_airplay_service(const char* name);
void destroy_airplay_service(AirPlayServiceDescriptor* descriptor);
