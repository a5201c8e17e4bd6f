#pragma once

#include <string>

#include "media/RecorderServices.h"

// The recordings handler's servers: the phone link's network manager and the running processes.
// Any thread.
class NetworkRecorderServices : public RecorderServices {
 public:
  int StartVideoStreamServer() override;
  void StopVideoStreamServer() override;
  int StartRecordingReceiver(Ipv4Address phoneIp, Ipv4Address localIp) override;
  bool StopRecordingReceiver(const std::string& finalName) override;
  bool IsProcessRunning(const std::wstring& exeName) override;
  int CheckVeskNoteCanBeenUse() override;
  bool sendToVeskNoteWithAction(int action, const std::string& text) override;
};
