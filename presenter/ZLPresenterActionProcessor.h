#pragma once

#include "phone/dispatch/PhoneFeature.h"
#include "platform/geometry/Rect.h"

class CommandPacket;
class ZLJsonPacket;

// The slide-show handler (act 4) and the presenter pointer bytes (0xC0-0xCF). Not built yet: every operation logs "not available".
// Reached through ZLPresenterActionProcessor::Instance; any thread.
class ZLPresenterActionProcessor : public PhoneFeature {
 public:
  const char* Name() const override { return "slide show"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  void OnByteCommand(const CommandPacket& packet) override;

  static ZLPresenterActionProcessor* Instance();

  void ProcessJsonPacket(const ZLJsonPacket& packet);
  void ProcessBytePacket(const CommandPacket& packet);
  // Queues the export of a slide thumbnail; 1 when queued.
  int ExtractSlideThumbnail(int slideNumber, int width, int height);
  bool IsSlideShowing();
  // The running show's slide, from 1.
  int GetCurrentSlideNum();
  // The slide show's window in screen device pixels; 0.
  int GetSlideShowRect(RECT* rect);
};
