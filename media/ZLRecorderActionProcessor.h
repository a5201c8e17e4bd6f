#pragma once

#include <string>
#include "phone/dispatch/PhoneFeature.h"

class ZLJsonPacket;

// The phone's recordings (act 7). Not built yet: every operation but GetRecordDirectory logs "not
// available".
// Reached through Singleton<ZLRecorderActionProcessor>::Instance; any thread.
class ZLRecorderActionProcessor : public PhoneFeature {
 public:
  const char* Name() const override { return "recordings"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  // Stops the recording and its playing.
  void OnPhoneGone() override;

  void ProcessJsonPacket(const ZLJsonPacket& packet);
  void StopRecording();
  void StopRecordingPlay();
  // The connected phone's receive folder followed by "record/".
  void GetRecordDirectory(std::wstring& directory);
};
