// The PC side of the phone's mirror and recording features for end-to-end tests: the phone link's
// servers and dispatcher with the real act 4 (whiteboard slides), 6, 13 and 14 handlers, the video
// stream server and the recording receiver. A stand-in login keeps the phone (act 1 cmd 1, answered
// with act 1 cmd 22). The video display is a double that prints "UNIT <length> <key frame 0/1>"
// for every unit it is handed. Commands on stdin, one per line:
//   RECORD       start the recording receiver for the phone; prints "RECORDING <0|-1>"
//   STOP <name>  give the recording its final name; prints "STOPPED <1|0>"
//   VN           ask the whiteboard program whether it can be used; prints "VN <number>"
// Prints "RECORDS <folder>" and "READY" once the phone link listens; runs until stdin closes.
#include <glog/logging.h>

#include <iostream>
#include <mutex>
#include <string>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "platform/json/JsonMembers.h"
#include "core/utils/JsonText.h"
#include "media/ZLVideoDisplay.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/network/NetworkPhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "startup/PhoneFeatures.h"
#include "tests/e2e/HostLogin.h"
#include "tests/e2e/HostPhone.h"
#include "tests/e2e/HostSession.h"

namespace {

std::mutex outputMutex;

void Print(const std::string& line) {
  std::lock_guard<std::mutex> lock(outputMutex);
  std::cout << line << std::endl;
}

class PrintingDisplay : public ZLVideoDisplay::Double {
 public:
  bool Start() override { return true; }
  int PushStreamPacket(std::vector<uint8_t> packet, bool keyFrame) override {
    Print("UNIT " + std::to_string(packet.size()) + " " + (keyFrame ? "1" : "0"));
    return 1;
  }
  void SetCloseCallback(std::function<void()>) override {}
  void quit() override { Print("DISPLAY QUIT"); }
};

}  // namespace

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  HostPhone phone;
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  settings->Init();
  Singleton<ClientController>::Instance();
  settings->SetClientGuidSource([&phone] { return phone.Guid(); });
  ZLVideoDisplay::SetDoubleForTesting(std::make_shared<PrintingDisplay>());
  PhoneFeatureRegistry* features = PhoneFeatureRegistry::Instance();
  features->UseLink(phone);
  HostLogin session(phone);
  features->Register(session, 0);
  using Feature = PhoneFeatures::Feature;
  PhoneFeatures::Join(*features, {Feature::kPresenter, Feature::kSlides, Feature::kAnnotation, Feature::kRecorder,
                                  Feature::kAirPlay, Feature::kAndroidMirror});
  if (!Singleton<NetworkController>::Instance()->InitPhoneLink(1)) {
    std::cerr << "listen network fail,port is used" << std::endl;
    return 1;
  }
  Print("RECEIVE " + CommonUtils::WideToUtf8(settings->GetReceiveDirectory()));
  Print("READY");
  ZLNetworkManager* manager = ZLNetworkManager::GetInstance();
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "RECORD") {
      Print("RECORDING " + std::to_string(manager->StartRecordingReceiver(phone.Ip(), phone.Local())));
    } else if (line.rfind("STOP ", 0) == 0) {
      Print(std::string("STOPPED ") + (manager->StopRecordingReceiver(line.substr(5)) ? "1" : "0"));
    } else if (line == "VN") {
      Print("VN " + std::to_string(manager->CheckVeskNoteCanBeenUse()));
    }
  }
  manager->StopVideoStreamServer();
  return 0;
}
