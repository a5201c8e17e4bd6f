#include "phone/hotspot/FTypeController.h"

#include <arpa/inet.h>

#include "core/notify/Singleton.h"
#include "phone/hotspot/McuHandler.h"
#include "platform/log/Log.h"

void FTypeController::CheckIsFType() {
  McuHandler* mcu = Singleton<McuHandler>::Instance();
  if (!mcu->Startup()) {
    CLOG(INFO) << "Mcu startup failed";
    return;
  }
  CLOG(INFO) << "Mcu startup succeed";
  connect(mcu, &McuHandler::fTypeNotify, this, &FTypeController::OnFTypeClarify, Qt::UniqueConnection);
  connect(mcu, &McuHandler::ipNotify, this, &FTypeController::OnIPNotify, Qt::UniqueConnection);
  mcu->CheckBoard();
}

void FTypeController::OnFTypeClarify(bool isFType) {
  isFType_.store(isFType);
  if (!isFType) {
    CLOG(INFO) << "Not FType";
    return;
  }
  CLOG(INFO) << "Is FType";
  emit fTypeNotify();
  Singleton<McuHandler>::Instance()->RequestIp();
}

void FTypeController::OnIPNotify(QString ip) {
  const in_addr_t address = ::inet_addr(ip.toLocal8Bit().constData());
  boardIp_.store(address == INADDR_NONE ? 0 : address);
}
