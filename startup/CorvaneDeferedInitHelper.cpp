#include "startup/CorvaneDeferedInitHelper.h"

#include "companions/boardcamera/BlackboardController.h"
#include "companions/boardcamera/BoardCameraDeviceWatch.h"
#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "media/AirPlayController.h"
#include "platform/log/Log.h"
#include "startup/BoardCameraBindings.h"
#include "startup/CorvaneInitHelper.h"
#include "startup/PhoneFeatures.h"
#include "update/manager/VeskUpdateManager.h"

void CorvaneDeferedInitHelper::Init() {
  VeskUpdateManager* update = Singleton<VeskUpdateManager>::Instance();
  if (!update->Init()) {
    update->Release();
  }
  // Made here, on the main thread, so that it belongs to the main thread.
  Singleton<WidgetFactory>::Instance();
  PhoneFeatures::GiveWindowMakers();
  Singleton<BlackboardController>::Instance()->SetPictureViewer(BoardCameraBindings::PictureViewer());
  Singleton<BoardCameraDeviceWatch>::Instance()->RegisterDeviceChangeCallbacks();
  CorvaneInitHelper::ReportInstalledProducts();
  Singleton<AirPlayController>::Instance()->Impl().StartServer();
  CLOG(INFO) << "deferred start-up done";
}
