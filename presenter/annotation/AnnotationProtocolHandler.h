#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/notify/VXINotificationObserver.h"
#include "phone/link/dispatch/PhoneFeature.h"

class CommandPacket;
class PhoneLink;
class ZLJsonPacket;

// Screen annotation settings from the phone (act 6), the annotation pen bytes (0xD0-0xEF) in both
// directions and the annotation notices to the phone. Reached through
// Singleton<AnnotationProtocolHandler>::Instance. Commands arrive on the packet worker; the
// senders are called from AnnotationController's threads. The pause flag is atomic.
class AnnotationProtocolHandler : public PhoneFeature, public VXINotificationObserver {
 public:
  // What the handler drives: the annotation controller and the slide-show state. Start-up binds
  // them to AnnotationController and ZLPresenterActionProcessor; a test may bind its own.
  struct Controller {
    std::function<bool(bool retain)> startAnnotation;
    std::function<bool(uint32_t color, int width, bool retain)> startAnnotationWithPen;
    std::function<void()> closeAnnotation;
    std::function<void(uint32_t color)> setPenColor;
    std::function<void(int width)> setPenWidth;
    std::function<void()> clearWriting;
    std::function<void(bool enable)> enableWriting;
    std::function<void(int step)> undoredo;
    std::function<void(int x, int y, int kind)> penDown;
    std::function<void(int x, int y, int kind)> penMove;
    std::function<void(int x, int y, int kind)> penUp;
    std::function<bool()> isSlideShowing;
    std::function<void()> stopAnnotation;
  };

  AnnotationProtocolHandler() = default;
  AnnotationProtocolHandler(Controller controller, PhoneLink& phone);

  // Before the link starts; without it the commands and pen bytes are dropped.
  void UseController(Controller controller);

  const char* Name() const override { return "annotation"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override { HandleJsonPacket(packet); }
  void OnByteCommand(const CommandPacket& packet) override { HandleBytePacket(packet); }
  void OnPhoneGone() override;
  // kClientDisconnectedNotification stops the annotation at once, before the other modules.
  void OnNotification(const std::string& name, void* object) override;

  void HandleJsonPacket(const ZLJsonPacket& packet);
  void HandleBytePacket(const CommandPacket& packet);

  // cmd 20 with "on" or "off", asynchronously.
  void AsyncSendAnnotationState(bool on);
  // cmd 24, asynchronously.
  void AsyncSendAnnotationNotice24();
  // The pen bytes 0xD1, 0xD2, 0xD3 with x and y, by UDP.
  void SendPenDown(int x, int y);
  void SendPenMove(int x, int y);
  void SendPenUp(int x, int y);

  // 0xRRGGBB as the phone gives it, to 0x00BBGGRR.
  static uint32_t ColorFromRgb(uint32_t rgb);

 private:
  void SendState(bool on);
  void SendColor(uint32_t color);
  void SendPen(uint8_t command, int x, int y);
  // False, with a log line, while no controller was given.
  bool HasController() const;

  Controller controller_;
  std::atomic<bool> paused_{false};
};
