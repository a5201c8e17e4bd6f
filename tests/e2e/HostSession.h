#pragma once

#include <json/json.h>

#include "core/notify/Singleton.h"
#include "core/utils/JsonText.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/dispatch/PhoneFeature.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/link/server/ClientTcpCommandServer.h"

// The stand-in session of an end-to-end host: it takes act 1 and the heartbeat bytes; the host
// says what a login and a logout do.
class HostSession : public PhoneFeature {
 public:
  const char* Name() const override { return "host session"; }
  Claims Takes() const override { return {{{1, {}}}, {{0x00, 0x0F}}}; }
  void OnByteCommand(const CommandPacket&) override { Singleton<ClientController>::Instance()->UpdateLastBeat(); }

 protected:
  // Act 1 cmd 22 with result "1" and a new session id, to the sender.
  static void AnswerLogin(const ZLJsonPacket& packet) {
    Json::Value answer;
    answer["act"] = 1;
    answer["cmd"] = 22;
    answer["result"] = "1";
    answer["session"] = Singleton<ClientController>::Instance()->NewSessionId();
    Singleton<NetworkController>::Instance()->SendTcpJsonCommand(packet.GetPeerIp(), ClientTcpCommandServer::kPort,
                                                                 StyledJson(answer), packet.GetLocalIp());
  }
};
