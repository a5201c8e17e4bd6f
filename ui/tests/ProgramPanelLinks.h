#pragma once

#include "core/notify/Singleton.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/network/NetworkController.h"
#include "ui/PanelLinks.h"

// The panels' links to the program's own hotspot and phone link, as start-up hands them in.
inline PanelLinks ProgramPanelLinks() {
  return PanelLinks{*Singleton<HotspotController>::Instance(),
                    [] { return Singleton<ClientController>::Instance()->GetClientIp(); },
                    [] { Singleton<ClientController>::Instance()->ClientDisConnect(false); },
                    [] { Singleton<NetworkController>::Instance()->NotifyLocalStatusChanged(); }};
}
