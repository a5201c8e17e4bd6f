#pragma once

#include "core/notify/Singleton.h"
#include "phone/client/ClientController.h"
#include "phone/packet/JsonMembers.h"
#include "phone/packet/ZLJsonPacket.h"
#include "tests/e2e/HostPhone.h"
#include "tests/e2e/HostSession.h"

// The stand-in login that makes the phone the link's logged-in phone and the session's client.
class HostLogin : public HostSession {
 public:
  explicit HostLogin(HostPhone& phone) : phone_(phone) {}
  void OnJsonCommand(const ZLJsonPacket& packet) override {
    if (packet.GetCmd() != 1) {
      return;
    }
    phone_.LogIn(packet.GetPeerIp(), packet.GetLocalIp(), MemberText(packet.Value(), "uid"));
    Singleton<ClientController>::Instance()->ClientConnect(0, phone_.Guid(), packet.GetPeerIp(), packet.GetLocalIp(),
                                                           L"sim", "1");
    AnswerLogin(packet);
  }

 private:
  HostPhone& phone_;
};
