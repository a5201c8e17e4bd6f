// The PC side of AirPlay for end-to-end tests: the phone link's servers and dispatcher with the
// real act-13 handler and the real AirPlay receiver (controller, our libairplay, decoding, the
// mirror window and the audio player). A stand-in session keeps the phone: act 1 cmd 1 logs it in
// (answered with act 1 cmd 22), act 1 cmd 3 stops every module and forgets it. The AirPlay server
// starts as the program's deferred start-up starts it; the fake sender drives it on
// CORVANE_AIRPLAY_SENDER_PORT. Prints "READY" once the phone link listens; runs until stdin closes.
#include <glog/logging.h>

#include <iostream>
#include <mutex>
#include <string>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "media/AirPlayController.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/network/NetworkPhoneLink.h"
#include "startup/PhoneFeatures.h"
#include "tests/e2e/HostLogin.h"
#include "tests/e2e/HostPhone.h"

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  HostPhone phone;
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  settings->Init();
  Singleton<ClientController>::Instance();
  settings->SetClientGuidSource([&phone] { return phone.Guid(); });
  PhoneFeatureRegistry* features = PhoneFeatureRegistry::Instance();
  features->UseLink(phone);
  HostLogin::Hooks hooks;
  hooks.loggingOut = [&phone] {
    Singleton<ClientController>::Instance()->StopAllMoudle();
    phone.LogOut();
    std::cout << "LOGGED OUT" << std::endl;
  };
  HostLogin session(phone, hooks);
  features->Register(session, 0);
  PhoneFeatures::Join(*features, {PhoneFeatures::Feature::kAirPlay});
  AirPlayController* controller = Singleton<AirPlayController>::Instance();
  if (!Singleton<NetworkController>::Instance()->InitPhoneLink(1)) {
    std::cerr << "listen network fail,port is used" << std::endl;
    return 1;
  }
  controller->Impl().StartServer();
  std::cout << "READY" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
