#include "media/airplay/VXAirPlayServiceFactory.h"

#include <mutex>

#include "core/notify/Singleton.h"
#include "media/AirPlayController.h"
#include "media/airplay/VXMediaAirPlayService.h"
#include "platform/log/Log.h"

namespace {

std::mutex factoryMutex;
std::mutex currentMutex;
std::shared_ptr<VXMediaAirPlayService> current;

}  // namespace

std::string VXAirPlayServiceFactory::CurrentServiceName() {
  std::shared_ptr<VXMediaAirPlayService> service = GetCurrentAirPlayService();
  return service ? service->Name() : std::string();
}

std::shared_ptr<VXMediaAirPlayService> VXAirPlayServiceFactory::GetOrCreateAirPlayService(const std::string& name,
                                                                                        bool& existed) {
  std::lock_guard<std::mutex> lock(currentMutex);
  existed = current != nullptr;
  if (current) {
    return current->Name() == name ? current : nullptr;
  }
  current = std::make_shared<VXMediaAirPlayService>(name);
  return current;
}

std::shared_ptr<VXMediaAirPlayService> VXAirPlayServiceFactory::GetCurrentAirPlayService() {
  std::lock_guard<std::mutex> lock(currentMutex);
  return current;
}

void VXAirPlayServiceFactory::ResetCurrentAirPlayService() {
  std::shared_ptr<VXMediaAirPlayService> gone;
  std::lock_guard<std::mutex> lock(currentMutex);
  gone.swap(current);
}

AirPlayServiceDescriptor* VXAirPlayServiceFactory::Create(const char* name) {
  const std::string text = name != nullptr ? name : "";
  CLOG(INFO) << "create_airplay_service " << text;
  std::lock_guard<std::mutex> lock(factoryMutex);
  bool existed = false;
  std::shared_ptr<VXMediaAirPlayService> service = GetOrCreateAirPlayService(text, existed);
  if (!service) {
    CLOG(INFO) << "another connection is mirroring";
    return nullptr;
  }
  AirPlayController* controller = Singleton<AirPlayController>::Instance();
  if (controller->OnMirrorServiceCreated()) {
    return service->Descriptor();
  }
  if (existed) {
    // The library still holds this service's tables: keep it until it destroys them.
    controller->StopMirroring();
  } else {
    ResetCurrentAirPlayService();
  }
  return nullptr;
}

void VXAirPlayServiceFactory::Destroy(AirPlayServiceDescriptor* descriptor) {
  CLOG(INFO) << "destroy_airplay_service";
  std::lock_guard<std::mutex> lock(factoryMutex);
  std::shared_ptr<VXMediaAirPlayService> service = GetCurrentAirPlayService();
  if (service && service->Descriptor() == descriptor) {
    Singleton<AirPlayController>::Instance()->StopMirroring();
    ResetCurrentAirPlayService();
  }
}

AirPlayServiceDescriptor* create_airplay_service(const char* name) { return VXAirPlayServiceFactory::Create(name); }

void destroy_airplay_service(AirPlayServiceDescriptor* descriptor) { VXAirPlayServiceFactory::Destroy(descriptor); }
