#include "media/airplay/AirPlayPublisher.h"

#include "core/notify/Singleton.h"
#include "media/AirPlayController.h"
#include "platform/log/Log.h"

int AirPlayPublisher::publishService(const char* key, const char* second, const char* name, const AirPlayTxtItem* items,
                                     int count, int port) {
  Singleton<AirPlayController>::Instance()->OnPublish(key, second, name, items, count, port);
  return 1;
}

int AirPlayPublisher::removeService(const char* key) {
  CLOG(INFO) << "AirPlayPublisher::removeService";
  Singleton<AirPlayController>::Instance()->RemoveServiceRecord(key);
  return 1;
}
