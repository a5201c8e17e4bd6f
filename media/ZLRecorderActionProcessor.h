#pragma once

class ZLJsonPacket;

// The phone's recordings (act 7). Not built yet: every operation logs "not available".
// Reached through Singleton<ZLRecorderActionProcessor>::Instance; any thread.
class ZLRecorderActionProcessor {
 public:
  void ProcessJsonPacket(const ZLJsonPacket& packet);
  void StopRecording();
  void StopRecordingPlay();
};
