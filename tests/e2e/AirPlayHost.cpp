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
#include "phone/client/ClientController.h"
#include "phone/commands/AirPlayProtocolHandler.h"
#include "phone/dispatch/PhoneFeatureRegistry.h"
#include "phone/network/NetworkController.h"
#include "phone/network/NetworkPhoneLink.h"
#include "phone/packet/JsonMembers.h"
#include "phone/packet/ZLJsonPacket.h"
#include "tests/e2e/HostPhone.h"
#include "tests/e2e/HostSession.h"

namespace {

class HostLogin : public HostSession {
 public:
  explicit HostLogin(HostPhone& phone) : phone_(phone) {}
  void OnJsonCommand(const ZLJsonPacket& packet) override {
    if (packet.GetCmd() == 1) {
      phone_.LogIn(packet.GetPeerIp(), Ipv4Address(), MemberText(packet.Value(), "uid"));
      Singleton<ClientController>::Instance()->ClientConnect(0, phone_.Guid(), packet.GetPeerIp(),
                                                             packet.GetLocalIp(), L"sim", "1");
      AnswerLogin(packet);
    } else if (packet.GetCmd() == 3) {
      Singleton<ClientController>::Instance()->StopAllMoudle();
      phone_.LogOut();
      std::cout << "LOGGED OUT" << std::endl;
    }
  }

 private:
  HostPhone& phone_;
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
  PhoneFeatureRegistry* features = PhoneFeatureRegistry::Instance();
  features->UseLink(phone);
  HostLogin session(phone);
  features->Register(session, 0);
  AirPlayProtocolHandler* airplay = Singleton<AirPlayProtocolHandler>::Instance();
  features->Register(*airplay, 1);
  AirPlayController* controller = Singleton<AirPlayController>::Instance();
  controller->UseNotices(airplay->Notices());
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
