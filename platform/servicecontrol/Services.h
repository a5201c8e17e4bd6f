#pragma once

#include "platform/servicecontrol/ServiceKeeper.h"

namespace platform {

// Which keeps the machine's services: systemd's units (SystemdUnits) where systemd is the init
// system, else the service table (ServiceTable), as in containers. A machine root of its own
// ($CORVANE_SYSTEM_ROOT set, as every test sets it) keeps the table, since the units belong to the
// real machine; $CORVANE_INIT_SYSTEM ("systemd" or "table") decides over both. Any thread.
class Services {
 public:
  static bool SystemdRuns();

  // The keeper of this machine's services, chosen as above at each call.
  static const ServiceKeeper& Keeper();
};

}  // namespace platform
