// The PC side of the phone link for end-to-end tests: NetworkController's servers and the
// dispatcher, with the product's sender check and not-connected reply, and small stand-in handlers
// in place of the features:
//   act 1 cmd 1   login: the sender becomes the phone, answered with act 1 cmd 22 result "1";
//   act 1 cmd 3   logout;
//   byte 0x00     heartbeat;
//   act 15        echo: the "echo" member's text is sent back as it stands, otherwise
//                 {"act":15,"cmd":..,"seq":..} is sent back (synchronously, TCP 7991).
// Prints "READY" once the servers listen; exits 1 with "listen network fail,port is used" when
// they cannot. Runs until stdin closes.
#include <glog/logging.h>

#include <iostream>
#include <mutex>
#include <string>

#include "core/notify/Singleton.h"
#include "phone/client/ClientController.h"
#include "phone/dispatch/ProtocolTargets.h"
#include "phone/dispatch/ZLProtocolHandler.h"
#include "phone/network/NetworkController.h"
#include "phone/packet/JsonText.h"
#include "phone/packet/ZLJsonPacket.h"
#include "phone/server/ClientTcpCommandServer.h"

namespace {

// The logged-in phone as the stand-in login keeps it.
class HostPhone {
 public:
  void LogIn(const std::string& ip) {
    std::lock_guard<std::mutex> lock(mutex_);
    ip_ = ip;
  }
  void LogOut() {
    std::lock_guard<std::mutex> lock(mutex_);
    ip_.clear();
  }
  std::string Ip() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ip_;
  }

 private:
  std::mutex mutex_;
  std::string ip_;
};

void Reply(const ZLJsonPacket& packet, const std::string& text) {
  Singleton<NetworkController>::Instance()->SendTcpJsonCommand(packet.PeerIpText(), ClientTcpCommandServer::kPort,
                                                               text, packet.LocalIpText());
}

ProtocolTargets HostTargets(HostPhone& phone) {
  ProtocolTargets t = FeatureTargets();
  t.clientIp = [&phone] { return phone.Ip(); };
  t.isClientConnected = [&phone] { return !phone.Ip().empty(); };
  t.session = [&phone](const ZLJsonPacket& packet) {
    if (packet.GetCmd() == 1) {
      phone.LogIn(packet.PeerIpText());
      Json::Value answer;
      answer["act"] = 1;
      answer["cmd"] = 22;
      answer["result"] = "1";
      answer["session"] = Singleton<ClientController>::Instance()->NewSessionId();
      Reply(packet, StyledJson(answer));
    } else if (packet.GetCmd() == 3) {
      phone.LogOut();
    }
  };
  t.sessionBytes = [](const CommandPacket&) { Singleton<ClientController>::Instance()->UpdateLastBeat(); };
  t.whiteboardRemote = [](const ZLJsonPacket& packet) {
    const Json::Value& echo = packet.Value()["echo"];
    if (echo.isString()) {
      Reply(packet, echo.asString());
      return;
    }
    Json::Value answer;
    answer["act"] = 15;
    answer["cmd"] = packet.GetCmd();
    answer["seq"] = packet.Value()["seq"];
    Reply(packet, StyledJson(answer));
  };
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  HostPhone phone;
  ZLProtocolHandler::Instance()->ReplaceTargets(HostTargets(phone));
  if (!Singleton<NetworkController>::Instance()->InitPhoneLink(1)) {
    std::cerr << "listen network fail,port is used" << std::endl;
    return 1;
  }
  std::cout << "READY" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
