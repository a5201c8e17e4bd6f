// The PC side of the Android phone's stream and recordings for end-to-end tests: the phone link's
// servers and dispatcher with the real act 7 and act 14 handlers, the real stream player (window
// and audio on the display and audio driver the environment names), the recording receiver and
// the player window. A stand-in login keeps the phone (act 1 cmd 1, answered with act 1 cmd 22).
// The display adapters are read below the folder given as the first argument.
// Prints "RECEIVE <folder>" and "READY" once the phone link listens; runs until stdin closes.
#include <glog/logging.h>

#include <iostream>
#include <mutex>
#include <string>

#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "platform/json/JsonMembers.h"
#include "media/MediaPlayer.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/network/NetworkPhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "startup/PhoneFeatures.h"
#include "tests/e2e/HostLogin.h"
#include "tests/e2e/HostPhone.h"
#include "tests/e2e/HostSession.h"

int main(int /*argc*/, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  HostPhone phone;
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  settings->Init();
  Singleton<ClientController>::Instance();
  settings->SetClientGuidSource([&phone] { return phone.Guid(); });
  PhoneFeatureRegistry* features = PhoneFeatureRegistry::Instance();
  features->UseLink(phone);
  HostLogin session(phone);
  features->Register(session, 0);
  PhoneFeatures::Join(*features, {PhoneFeatures::Feature::kRecorder, PhoneFeatures::Feature::kAndroidMirror});
  if (!Singleton<NetworkController>::Instance()->InitPhoneLink(1)) {
    std::cerr << "listen network fail,port is used" << std::endl;
    return 1;
  }
  std::cout << "RECEIVE " << CommonUtils::WideToUtf8(settings->GetReceiveDirectory()) << std::endl;
  std::cout << "READY" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  features->StopAll();
  ZLNetworkManager::GetInstance()->StopVideoStreamServer();
  return 0;
}
