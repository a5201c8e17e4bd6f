#pragma once

class CommandPacket;
class ZLJsonPacket;

// The slide-show handler (act 4) and the presenter pointer bytes (0xC0-0xCF). Not built yet: every operation logs "not available".
// Reached through ZLPresenterActionProcessor::Instance; any thread.
class ZLPresenterActionProcessor {
 public:
  static ZLPresenterActionProcessor* Instance();

  void ProcessJsonPacket(const ZLJsonPacket& packet);
  void ProcessBytePacket(const CommandPacket& packet);
  // Queues the export of a slide thumbnail; 1 when queued.
  int ExtractSlideThumbnail(int slideNumber, int width, int height);
};
