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
#include "phone/features/filetransfer/FileServer.h"
#include "phone/features/filetransfer/FileTransferRegistry.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/network/NetworkPhoneLink.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "startup/PhoneFeatures.h"
#include "tests/e2e/HostLogin.h"
#include "tests/e2e/HostPhone.h"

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
  PhoneFeatureRegistry* features = PhoneFeatureRegistry::Instance();
  features->UseLink(phone);
  HostLogin::Hooks hooks;
  hooks.loggingIn = [] { FileTransferRegistry::GetInstance()->CloseAll(); };
  hooks.loggingOut = [&phone] {
    FileTransferRegistry::GetInstance()->CloseAll();
    phone.LogOut();
  };
  hooks.connectsClient = false;
  HostLogin session(phone, hooks);
  features->Register(session, 0);
  PhoneFeatures::Join(*features, {PhoneFeatures::Feature::kFileAction, PhoneFeatures::Feature::kFileTransfer});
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
