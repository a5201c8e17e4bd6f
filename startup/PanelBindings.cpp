#include "startup/PanelBindings.h"

#include <utility>

#include "companions/boardcamera/BlackboardController.h"
#include "core/notify/Singleton.h"
#include "phone/hotspot/FTypeController.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/client/ClientProtocolHandler.h"
#include "phone/link/network/NetworkController.h"
#include "platform/desktop/TopmostWindows.h"
#include "ui/PopUpMessageHelper.h"

CorvaneWidget::Links PanelBindings::Product() {
  ClientController* client = Singleton<ClientController>::Instance();
  PanelLinks panel{*Singleton<HotspotController>::Instance(), [client] { return client->GetClientIp(); },
                   [client] { client->ClientDisConnect(false); },
                   [] { Singleton<NetworkController>::Instance()->NotifyLocalStatusChanged(); }};
  return CorvaneWidget::Links{
      std::move(panel),
      *client,
      *Singleton<PopUpMessageHelper>::Instance(),
      [] { return Singleton<FTypeController>::Instance()->IsFType(); },
      [] { return Singleton<FTypeController>::Instance()->GetBoardIp(); },
      [](bool locked) {
        // Overlays over a lock screen show nothing the locker means to hide, and take no pointer it needs.
        platform::desktop::TopmostWindows::SetSessionLocked(locked);
        Singleton<ClientProtocolHandler>::Instance()->OnSessionLockChanged(locked);
      },
      [] { return Singleton<NetworkController>::Instance()->GetLocalCommandSessionCount(); },
      [] { return Singleton<BlackboardController>::Instance()->IsCameraAvailable(); }};
}
