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
#include "phone/dispatch/ProtocolTargets.h"
#include "phone/dispatch/ZLProtocolHandler.h"
#include "phone/filetransfer/FileServer.h"
#include "phone/filetransfer/FileTransferRegistry.h"
#include "phone/filetransfer/PhoneFileLink.h"
#include "phone/netmgr/ZLNetworkManager.h"
#include "phone/network/NetworkController.h"
#include "phone/packet/JsonText.h"
#include "phone/packet/ZLJsonPacket.h"
#include "phone/server/ClientTcpCommandServer.h"

namespace {

class HostPhone {
 public:
  void LogIn(const std::string& ip, const std::string& guid) {
    std::lock_guard<std::mutex> lock(mutex_);
    ip_ = ip;
    guid_ = guid;
  }
  void LogOut() {
    std::lock_guard<std::mutex> lock(mutex_);
    ip_.clear();
    guid_.clear();
  }
  std::string Ip() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ip_;
  }
  std::string Guid() {
    std::lock_guard<std::mutex> lock(mutex_);
    return guid_;
  }

 private:
  std::mutex mutex_;
  std::string ip_;
  std::string guid_;
};

ProtocolTargets HostTargets(HostPhone& phone) {
  ProtocolTargets t = FeatureTargets();
  t.clientIp = [&phone] { return phone.Ip(); };
  t.isClientConnected = [&phone] { return !phone.Ip().empty(); };
  t.session = [&phone](const ZLJsonPacket& packet) {
    if (packet.GetCmd() == 1) {
      FileTransferRegistry::GetInstance()->CloseAll();
      const Json::Value& uid = packet.Value()["uid"];
      phone.LogIn(packet.PeerIpText(), uid.isString() ? uid.asString() : std::string());
      Json::Value answer;
      answer["act"] = 1;
      answer["cmd"] = 22;
      answer["result"] = "1";
      answer["session"] = Singleton<ClientController>::Instance()->NewSessionId();
      Singleton<NetworkController>::Instance()->SendTcpJsonCommand(
          packet.PeerIpText(), ClientTcpCommandServer::kPort, StyledJson(answer), packet.LocalIpText());
    } else if (packet.GetCmd() == 3) {
      FileTransferRegistry::GetInstance()->CloseAll();
      phone.LogOut();
    }
  };
  t.sessionBytes = [](const CommandPacket&) { Singleton<ClientController>::Instance()->UpdateLastBeat(); };
  return t;
}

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
  PhoneFileLink::SetClientIpSource([&phone] { return phone.Ip(); });
  ZLProtocolHandler::Instance()->ReplaceTargets(HostTargets(phone));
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
