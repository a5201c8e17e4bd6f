#pragma once

#include <string>

class ZLJsonPacket;

// The phone's recordings (act 7). Not built yet: every operation but GetRecordDirectory logs "not
// available".
// Reached through Singleton<ZLRecorderActionProcessor>::Instance; any thread.
class ZLRecorderActionProcessor {
 public:
  void ProcessJsonPacket(const ZLJsonPacket& packet);
  void StopRecording();
  void StopRecordingPlay();
  // The connected phone's receive folder followed by "record/".
  void GetRecordDirectory(std::wstring& directory);
};
