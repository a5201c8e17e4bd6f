#pragma once

#include <json/value.h>

#include <string>

#include "core/ipc/IPCClient.h"

// The pipe client through which the hotspot controller talks to the Windows 10 hotspot program.
// Owned by the hotspot controller's worker; it writes before it starts the thread that reads the
// reply and does not write again until that reply came or the wait ended. IsValid may be asked
// from any thread.
class ZLCommandHandler : public IPCClient {
 public:
  static constexpr int kConnectAttempts = 19;
  static constexpr int kConnectPauseMs = 500;

  explicit ZLCommandHandler(const std::wstring& pipeName);
  ~ZLCommandHandler() override;

  // Tries to open the pipe, kConnectAttempts times after a pause of kConnectPauseMs each.
  bool InitConnection();
  // Tests shorten the pause; the program keeps kConnectPauseMs.
  void SetConnectPauseForTesting(int ms) { connectPauseMs_ = ms; }
  bool IsValid() const;
  // Writes the value's styled JSON text as a byte message.
  int SendCommand(const Json::Value& value);
  // Writes the integer message 0, which ends the hotspot program.
  int SendExit();
  // Reads one message: a byte message's JSON into `value`, any other type gives null. A failed
  // read closes the pipe and returns false.
  bool GetResponse(Json::Value& value);

 private:
  std::wstring pipeName_;
  int connectPauseMs_ = kConnectPauseMs;
};
