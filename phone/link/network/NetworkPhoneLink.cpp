#include "phone/link/network/NetworkPhoneLink.h"

#include "core/notify/Singleton.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/client/ClientProtocolHandler.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/link/server/ClientUdpCommandServer.h"

namespace {

ClientController* Client() { return Singleton<ClientController>::Instance(); }
NetworkController* Network() { return Singleton<NetworkController>::Instance(); }

}  // namespace

Ipv4Address NetworkPhoneLink::ClientIp() const { return Client()->GetClientIp(); }

Ipv4Address NetworkPhoneLink::LocalIp() const { return Client()->GetLocalIp(); }

bool NetworkPhoneLink::IsClientConnected() const { return Client()->IsClientConnected(); }

bool NetworkPhoneLink::SendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) {
  return Network()->SendTcpJsonCommand(destination, ClientTcpCommandServer::kPort, json, local);
}

bool NetworkPhoneLink::AsyncSendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) {
  return Network()->AsynSendTcpJsonCommand(destination, ClientTcpCommandServer::kPort, json, local);
}

bool NetworkPhoneLink::SendUdpBytes(Ipv4Address destination, const uint8_t* bytes, uint16_t count,
                                    Ipv4Address local) {
  return Network()->SendUdpByteCommand(destination, ClientUdpCommandServer::kPort, bytes, count, local);
}

void NetworkPhoneLink::UpdateLastBeat() { Client()->UpdateLastBeat(); }

void NetworkPhoneLink::ReplyNotConnected(Ipv4Address peerIp, Ipv4Address localIp) {
  Singleton<ClientProtocolHandler>::Instance()->ReplyNotConnected(peerIp, localIp);
}
