// The PC side of the phone's file transfers for end-to-end tests: the phone link's servers and
// dispatcher with the real act 5 and act 12 handlers, the file transfer server on TCP 7995 and
// the file data server on TCP 7992. A stand-in login keeps the phone:
//   act 1 cmd 1   login: the sender becomes the phone and its "uid" its guid, answered with act 1
//                 cmd 22 result "1" (the transfer registry is emptied, as at a real login);
//   act 1 cmd 3   logout: every open transfer is closed.
// Prints "RECEIVE <folder>" and then "READY" once every server listens; exits 1 when one cannot.
// Runs until stdin closes.
#include <glog/logging.h>

#include <iostream>
#include <mutex>
#include <string>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "phone/client/ClientController.h"
#include "phone/dispatch/PhoneFeatureRegistry.h"
#include "phone/fileaction/ZLFileActionProcessor.h"
#include "phone/filetransfer/FileServer.h"
#include "phone/filetransfer/FileTransferProtocolHandler.h"
#include "phone/filetransfer/FileTransferRegistry.h"
#include "phone/filetransfer/PhoneFileLink.h"
#include "phone/netmgr/ZLNetworkManager.h"
#include "phone/network/NetworkController.h"
#include "phone/network/NetworkPhoneLink.h"
#include "phone/packet/JsonMembers.h"
#include "phone/packet/JsonText.h"
#include "phone/packet/ZLJsonPacket.h"
#include "phone/server/ClientTcpCommandServer.h"
#include "tests/e2e/HostPhone.h"
#include "tests/e2e/HostSession.h"

namespace {

// The stand-in login.
class HostLogin : public HostSession {
 public:
  explicit HostLogin(HostPhone& phone) : phone_(phone) {}
  void OnJsonCommand(const ZLJsonPacket& packet) override {
    if (packet.GetCmd() == 1) {
      FileTransferRegistry::GetInstance()->CloseAll();
      phone_.LogIn(packet.GetPeerIp(), Ipv4Address(), MemberText(packet.Value(), "uid"));
      AnswerLogin(packet);
    } else if (packet.GetCmd() == 3) {
      FileTransferRegistry::GetInstance()->CloseAll();
      phone_.LogOut();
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
  // ClientController points the receive folders at its own phone when it is made: make it first,
  // so that the stand-in login's phone decides them here.
  Singleton<ClientController>::Instance();
  settings->SetClientGuidSource([&phone] { return phone.Guid(); });
  PhoneFileLink::Use(&phone);
  PhoneFeatureRegistry* features = PhoneFeatureRegistry::Instance();
  features->UseLink(phone);
  HostLogin session(phone);
  features->Register(session, 0);
  features->Register(*ZLFileActionProcessor::GetInstance(), 0);
  features->Register(*FileTransferProtocolHandler::GetInstance(), 1);
  FileServer fileServer;
  if (!Singleton<NetworkController>::Instance()->InitPhoneLink(1) || !fileServer.Init(1) ||
      ZLNetworkManager::GetInstance()->StartFileDataServer() != 0) {
    std::cerr << "listen network fail,port is used" << std::endl;
    return 1;
  }
  std::cout << "RECEIVE " << CommonUtils::WideToUtf8(settings->GetReceiveDirectory()) << std::endl;
  std::cout << "READY" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  ZLNetworkManager::GetInstance()->StopFileDataServer();
  return 0;
}
