// The PC side of the phone link for end-to-end tests: NetworkController's servers, the dispatcher
// and the product's session (act 1) and input (act 2) handlers with ClientController, and one
// stand-in feature:
//   act 15        echo: the "echo" member's text is sent back as it stands, otherwise
//                 {"act":15,"cmd":..,"seq":..} is sent back (synchronously, TCP 7991).
// Options: --password <text> sets the connection password; --accept-duplicate-login lets a second
// login of the logged-in phone replace its session; --beat-timeout-ms <ms> shortens the silence
// that ends a session, --beat-check-ms <ms> the time between two heartbeats (and looks at the
// silence), --service-reply-timeout-ms <ms> the wait for the elevated service's answer,
// --command-idle-ms <ms> the silence after which the command server cuts a connection, for tests
// that wait them out, and --login-pause-ms <ms> the first pause after wrong passwords;
// --magnifier joins the program's magnifier (act 10 cmds 20-22) on $DISPLAY.
// Settings live below $HOME, the screen is $DISPLAY's. Prints "READY" once the servers listen; exits 1 with "listen network
// fail,port is used" when they cannot. Runs until stdin closes.
#include <glog/logging.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <string>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/JsonText.h"
#include "phone/hotspot/service/ServiceCommand.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/client/LoginThrottle.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "startup/PhoneFeatures.h"

namespace {

void Reply(const ZLJsonPacket& packet, const std::string& text) {
  Singleton<NetworkController>::Instance()->SendTcpJsonCommand(packet.GetPeerIp(), ClientTcpCommandServer::kPort,
                                                               text, packet.GetLocalIp());
}

class Echo : public PhoneFeature {
 public:
  const char* Name() const override { return "echo"; }
  Claims Takes() const override { return {{{15, {}}}, {}}; }
  void OnJsonCommand(const ZLJsonPacket& packet) override {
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
  }
};

}  // namespace

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  settings->Init();
  settings->SetPassword(L"");
  bool acceptDuplicateLogin = false;
  PhoneFeatures::Features joined = {PhoneFeatures::Feature::kClient, PhoneFeatures::Feature::kInput};
  ClientController::Timing timing;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
      settings->SetPassword(CommonUtils::Utf8ToWide(argv[++i]));
    } else if (std::strcmp(argv[i], "--accept-duplicate-login") == 0) {
      acceptDuplicateLogin = true;
    } else if (std::strcmp(argv[i], "--magnifier") == 0) {
      joined.insert(PhoneFeatures::Feature::kMagnifier);
    } else if (std::strcmp(argv[i], "--beat-timeout-ms") == 0 && i + 1 < argc) {
      timing.defaultBeatTimeoutMs = std::stoull(argv[++i]);
    } else if (std::strcmp(argv[i], "--beat-check-ms") == 0 && i + 1 < argc) {
      timing.checkInterval = std::chrono::milliseconds(std::stol(argv[++i]));
    } else if (std::strcmp(argv[i], "--login-pause-ms") == 0 && i + 1 < argc) {
      LoginThrottle::SetFirstPauseForTesting(std::chrono::milliseconds(std::stol(argv[++i])));
    } else if (std::strcmp(argv[i], "--service-reply-timeout-ms") == 0 && i + 1 < argc) {
      SetServiceReplyTimeoutForTesting(std::chrono::milliseconds(std::stol(argv[++i])));
    } else if (std::strcmp(argv[i], "--command-idle-ms") == 0 && i + 1 < argc) {
      // Before anything makes the controller, which takes the limits when it is made.
      CommandConnectionLimits limits;
      limits.idle = std::chrono::milliseconds(std::stol(argv[++i]));
      NetworkController::SetCommandLimitsForTesting(limits);
    }
  }
  // The controller takes its timing when it is made.
  ClientController::SetProgramTimingForTesting(timing);
  ClientController* client = Singleton<ClientController>::Instance();
  if (acceptDuplicateLogin) {
    client->SetRejectDuplicateLogin(false);
  }
  PhoneFeatureRegistry* features = PhoneFeatureRegistry::Instance();
  Echo echo;
  PhoneFeatures::Join(*features, joined);
  features->Register(echo, 0);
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
