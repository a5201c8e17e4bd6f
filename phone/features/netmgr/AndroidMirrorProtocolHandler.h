#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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
  // The player that shows the stream. Start-up binds it to ZLVideoDisplay; a test may bind its own.
  struct Display {
    std::function<bool()> start;
    // `onClosed` runs when the user closes the video window.
    std::function<void(std::function<void()> onClosed)> setCloseCallback;
    std::function<void()> quit;
  };

  AndroidMirrorProtocolHandler();
  // `streamPort` 0 lets the system choose (tests).
  AndroidMirrorProtocolHandler(PhoneLink& phone, uint16_t streamPort);

  // Before the link starts; without it mirroring does not start.
  void UseDisplay(Display display);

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
  // False, with a log line, when the player did not start or none was given.
  bool StartDisplay();
  // cmd 102 to the last act 14 sender, asynchronously: the user closed the video window.
  void OnDisplayClosed();

  const uint16_t streamPort_;
  Display display_;
  std::mutex senderMutex_;
  Ipv4Address peerIp_;
  Ipv4Address localIp_;
  std::atomic<bool> running_{false};
};
