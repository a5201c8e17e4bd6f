#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/net/Ipv4Address.h"
#include "phone/link/dispatch/PhoneFeature.h"

class PhoneLink;
class ZLJsonPacket;

// Android phone mirroring (act 14): opens the phone's video stream port (TCP 7994) and the video
// display, and closes them again. Reached through Singleton<AndroidMirrorProtocolHandler>::Instance.
// Commands arrive on the packet worker, Stop from ClientController, the close notice from the
// video window's thread; the sender's addresses sit under a mutex, the running flag is atomic.
class AndroidMirrorProtocolHandler : public PhoneFeature {
 public:
  AndroidMirrorProtocolHandler();
  // `streamPort` 0 lets the system choose (tests).
  AndroidMirrorProtocolHandler(PhoneLink& phone, uint16_t streamPort);

  const char* Name() const override { return "Android mirror"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override { HandleJsonPacket(packet); }
  void OnPhoneGone() override;

  void HandleJsonPacket(const ZLJsonPacket& packet);
  // Closes the stream port and the display when running.
  void Stop();
  bool IsRunning() const { return running_; }

 private:
  void Start();
  // cmd 102 to the last act 14 sender, asynchronously: the user closed the video window.
  void OnDisplayClosed();

  const uint16_t streamPort_;
  std::mutex senderMutex_;
  Ipv4Address peerIp_;
  Ipv4Address localIp_;
  std::atomic<bool> running_{false};
};
