#pragma once

#include <functional>
#include <utility>

#include "core/notify/Singleton.h"
#include "platform/json/JsonMembers.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "tests/e2e/HostPhone.h"
#include "tests/e2e/HostSession.h"

// What an end-to-end host's stand-in login and logout also do.
struct HostLoginHooks {
  // Before the phone is taken.
  std::function<void()> loggingIn;
  // Act 1 cmd 3; the hook logs the phone out (HostPhone::LogOut) where the host wants it.
  std::function<void()> loggingOut;
  // Whether a login connects the phone to ClientController's session.
  bool connectsClient = true;
};

// The stand-in login of an end-to-end host: act 1 cmd 1 makes the sender the link's logged-in
// phone, its "uid" the phone's guid, and (unless the host keeps the session out of it) the
// session's client, and is answered with act 1 cmd 22. Without a logout hook act 1 cmd 3 is
// ignored.
class HostLogin : public HostSession {
 public:
  using Hooks = HostLoginHooks;

  explicit HostLogin(HostPhone& phone, Hooks hooks = {}) : phone_(phone), hooks_(std::move(hooks)) {}

  void OnJsonCommand(const ZLJsonPacket& packet) override {
    if (packet.GetCmd() == 1) {
      if (hooks_.loggingIn) {
        hooks_.loggingIn();
      }
      phone_.LogIn(packet.GetPeerIp(), packet.GetLocalIp(), MemberText(packet.Value(), "uid"));
      if (hooks_.connectsClient) {
        Singleton<ClientController>::Instance()->ClientConnect(0, phone_.Guid(), packet.GetPeerIp(),
                                                               packet.GetLocalIp(), L"sim", "1");
      }
      AnswerLogin(packet);
    } else if (packet.GetCmd() == 3 && hooks_.loggingOut) {
      hooks_.loggingOut();
    }
  }

 private:
  HostPhone& phone_;
  const Hooks hooks_;
};
