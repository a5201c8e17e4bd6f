#include "companions/boardcamera/BoardCameraDeviceWatch.h"

#include "companions/boardcamera/BlackboardController.h"
#include "core/notify/Singleton.h"
#include "libs/plugwatch/Plugwatch.h"
#include "platform/log/Log.h"

void BoardCameraDeviceWatch::RegisterDeviceChangeCallbacks() {
  BlackboardController* controller = Singleton<BlackboardController>::Instance();
  const int inserted =
      Plugwatch::AddDeviceInsertCallBack([controller](const std::string&) { controller->RequestInsertCheck(true); });
  const int removed =
      Plugwatch::AddDeviceRemoveCallBack([controller](const std::string&) { controller->RequestRemoveCheck(true); });
  CLOG(INFO) << "device callbacks registered: " << inserted << " " << removed;
}
