#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/net/Ipv4Address.h"
#include "core/notify/VXINotificationObserver.h"
#include "phone/link/dispatch/PhoneFeature.h"
#include "platform/power/ScreenKeepAwake.h"

class ZLJsonPacket;

// The PC screen sent to the phone (act 3): starts and stops capture, encoder and stream, answers
// the stream's picture size, runs the bandwidth probe and turns the phone's timestamp echoes into
// delays that may lower the bitrate. The screen is kept awake while it is sent. Start-up hands in
// the probe sender and the end of the screen annotation. Reached through
// Singleton<ZLMirrorActionProcessor>::Instance; commands come one after the other on the packet
// worker, the probe runs on a thread of its own, one at a time. Start-up registers it for
// kAllClientsDisconnectedNotification: capture and encoder stop by themselves then, and the screen
// may sleep again.
class ZLMirrorActionProcessor : public PhoneFeature, public VXINotificationObserver {
 public:
  // Sends `blocks` blocks of 1024 zero bytes to the phone's port; 0, or -1.
  using ProbeSender =
      std::function<int(int blocks, Ipv4Address phoneIp, uint16_t port, Ipv4Address localIp)>;

  static constexpr int kProbeBlocks = 4096;

  ZLMirrorActionProcessor() = default;
  ~ZLMirrorActionProcessor() override;

  const char* Name() const override { return "screen mirror"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;

  void ProcessJsonPacket(const ZLJsonPacket& packet);
  void OnNotification(const std::string& name, void* object) override;

  void SetProbeSender(ProbeSender sender);
  void SetAnnotationStopper(std::function<void()> stopper);
  // Where the stream goes on the phone (tests move it).
  void SetStreamPort(uint16_t port) { streamPort_ = port; }
  bool IsKeepingAwake() const { return keepAwake_.IsHeld(); }
  // The probe thread has ended (tests).
  void WaitProbeEnded();

 private:
  void StartSending(const ZLJsonPacket& packet);
  void StopSending();
  void Probe(const ZLJsonPacket& packet);
  void AnswerDelay(const ZLJsonPacket& packet);
  void Reply(const ZLJsonPacket& packet, int cmd, const char* key1, const std::string& text1, const char* key2,
             const std::string& text2);

  std::atomic<uint16_t> streamPort_{7993};
  platform::ScreenKeepAwake keepAwake_;
  std::mutex handInMutex_;
  ProbeSender probeSender_;
  std::function<void()> annotationStopper_;
  std::mutex probeMutex_;
  std::thread probe_;
  std::atomic<bool> probing_{false};
};
