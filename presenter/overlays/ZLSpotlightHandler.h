#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "core/net/Ipv4Address.h"
#include "phone/link/dispatch/PhoneFeature.h"

class SpotlightController;
class ZLJsonPacket;

// The phone's spotlight commands: act 8 cmds 1 (open) and 2 (close), answered with cmds 21 and 22,
// and act 10 cmds 10 (open) and 11 (close), unanswered. When the user closes the spotlight on the
// PC the phone is told in the form of the last command (act 8 cmd 22 or act 10 cmd 111); that
// notice leaves asynchronously, so an unreachable phone never holds up the GUI thread. Reached
// through Singleton<ZLSpotlightHandler>::Instance; the packet worker and the stop-all.
class ZLSpotlightHandler : public PhoneFeature {
 public:
  // The program's spotlight.
  ZLSpotlightHandler();
  explicit ZLSpotlightHandler(SpotlightController* spotlight);

  const char* Name() const override { return "spotlight"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  // Closes the spotlight.
  void OnPhoneGone() override;

  void ProcessJsonPacket(const ZLJsonPacket& packet);

 private:
  SpotlightController* Spotlight();
  void Reply(int act, int cmd, bool async);
  void OnClosedOnPc();

  SpotlightController* spotlight_;
  std::atomic<bool> act10Mode_{true};
  std::mutex addressLock_;
  Ipv4Address peerIp_;
  Ipv4Address localIp_;
};
