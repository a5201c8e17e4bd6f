#pragma once

#include <string>

#include "core/net/Ipv4Address.h"

// What the recordings handler asks of the phone link's servers and of the whiteboard program:
// the 7994 stream server, the recording receiver and the whiteboard exchanges. Start-up hands in
// the network manager's; tests their own. Called on the packet worker and the stop-all routine.
class RecorderServices {
 public:
  virtual ~RecorderServices() = default;

  // 0 when the stream server listens, -1 otherwise.
  virtual int StartVideoStreamServer() = 0;
  virtual void StopVideoStreamServer() = 0;
  // Opens the recording port and tells the phone at `phoneIp` (act 7 cmd 24); 0, or -1.
  virtual int StartRecordingReceiver(Ipv4Address phoneIp, Ipv4Address localIp) = 0;
  // Waits for the recording to be saved and names it `finalName` (a plain name) in the recordings
  // folder; false when nothing was saved, remuxed or moved.
  virtual bool StopRecordingReceiver(const std::string& finalName) = 0;

  // A process of this executable name runs.
  virtual bool IsProcessRunning(const std::wstring& exeName) = 0;
  // Whether the whiteboard program can take a recording: non-zero when it can.
  virtual int CheckVeskNoteCanBeenUse() = 0;
  virtual bool sendToVeskNoteWithAction(int action, const std::string& text) = 0;
};
