#include "phone/network/NetworkPhoneLink.h"

#include "core/notify/Singleton.h"
#include "phone/client/ClientController.h"
#include "phone/client/ClientProtocolHandler.h"
#include "phone/network/NetworkController.h"
#include "phone/server/ClientTcpCommandServer.h"
#include "phone/server/ClientUdpCommandServer.h"

namespace {

ClientController* Client() { return Singleton<ClientController>::Instance(); }
NetworkController* Network() { return Singleton<NetworkController>::Instance(); }

}  // namespace

std::string NetworkPhoneLink::ClientIp() const { return Client()->GetClientIp(); }

std::string NetworkPhoneLink::LocalIp() const { return Client()->GetLocalIp(); }

bool NetworkPhoneLink::IsClientConnected() const { return Client()->IsClientConnected(); }

bool NetworkPhoneLink::SendJson(const std::string& destination, const std::string& json, const std::string& local) {
  return Network()->SendTcpJsonCommand(destination, ClientTcpCommandServer::kPort, json, local);
}

bool NetworkPhoneLink::AsyncSendJson(const std::string& destination, const std::string& json,
                                     const std::string& local) {
  return Network()->AsynSendTcpJsonCommand(destination, ClientTcpCommandServer::kPort, json, local);
}

bool NetworkPhoneLink::SendUdpBytes(const std::string& destination, const uint8_t* bytes, uint16_t count,
                                    const std::string& local) {
  return Network()->SendUdpByteCommand(destination, ClientUdpCommandServer::kPort, bytes, count, local);
}

void NetworkPhoneLink::UpdateLastBeat() { Client()->UpdateLastBeat(); }

void NetworkPhoneLink::ReplyNotConnected(const std::string& peerIp, const std::string& localIp) {
  Singleton<ClientProtocolHandler>::Instance()->ReplyNotConnected(peerIp, localIp);
}
