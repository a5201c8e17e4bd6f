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
#include "core/utils/JsonMembers.h"
#include "media/MediaPlayer.h"
#include "media/ZLRecorderActionProcessor.h"
#include "media/ZLVideoDisplay.h"
#include "phone/features/commands/AndroidMirrorProtocolHandler.h"
#include "phone/features/filetransfer/PhoneFileLink.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/network/NetworkPhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/hwinfo/DisplayAdapters.h"
#include "startup/NetworkRecorderServices.h"
#include "startup/PhoneFeatureBindings.h"
#include "tests/e2e/HostLogin.h"
#include "tests/e2e/HostPhone.h"
#include "tests/e2e/HostSession.h"

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  if (argc != 2) {
    std::cerr << "usage: PhoneStreamHost <display adapter folder>" << std::endl;
    return 2;
  }
  platform::DisplayAdapters::SetDeviceRootForTesting(argv[1]);
  HostPhone phone;
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  settings->Init();
  Singleton<ClientController>::Instance();
  settings->SetClientGuidSource([&phone] { return phone.Guid(); });
  PhoneFileLink::Use(&phone);

  NetworkRecorderServices services;
  ZLRecorderActionProcessor* recorder = Singleton<ZLRecorderActionProcessor>::Instance();
  recorder->SetServices(&services);
  Singleton<ZLVideoDisplay>::Instance()->SetPhoneGoneCallback([recorder] { recorder->StopRecording(); });
  ZLNetworkManager* manager = ZLNetworkManager::GetInstance();
  manager->SetRecordFolderSource([recorder] { return recorder->RecordFolder(); });
  manager->SetRecordingSavedCallback(
      [recorder](const std::string& recording) { recorder->OnRecordingSaved(recording); });

  PhoneFeatureRegistry* features = PhoneFeatureRegistry::Instance();
  features->UseLink(phone);
  HostLogin session(phone);
  features->Register(session, 0);
  features->Register(*recorder, 1);
  features->Register(*Singleton<AndroidMirrorProtocolHandler>::Instance(), 2);
  Singleton<AndroidMirrorProtocolHandler>::Instance()->UseDisplay(PhoneFeatureBindings::VideoDisplay());
  manager->SetStreamSink(PhoneFeatureBindings::VideoStream());
  if (!Singleton<NetworkController>::Instance()->InitPhoneLink(1)) {
    std::cerr << "listen network fail,port is used" << std::endl;
    return 1;
  }
  std::cout << "RECEIVE " << CommonUtils::WideToUtf8(settings->GetReceiveDirectory()) << std::endl;
  std::cout << "READY" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  recorder->OnPhoneGone();
  Singleton<AndroidMirrorProtocolHandler>::Instance()->OnPhoneGone();
  manager->StopVideoStreamServer();
  return 0;
}
