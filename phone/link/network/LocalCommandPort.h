#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The local command server as the phone link sees it: started with the link, told when the
// phone's state changed, and answering a local peer's request. The companions provide it and
// start-up attaches it to NetworkController. Any thread.
class LocalCommandPort {
 public:
  virtual ~LocalCommandPort() = default;

  // The workers, then (after the phone's servers) the server; false when it cannot start. The
  // server is started again after it failed, until it listens.
  virtual bool StartWorkers() = 0;
  virtual bool StartServer() = 0;
  // The port the server listens on, or would.
  virtual uint16_t ServerPort() const = 0;

  virtual std::size_t GetSessionCount() = 0;
  virtual void NotifyStatusChanged() = 0;
  virtual void SendStatusWithError(int errorCode) = 0;
  virtual bool Response(int requestId, const std::string& json) = 0;
};
