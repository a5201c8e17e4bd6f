#pragma once

#include <cstdint>
#include <string>

// What a command may do to the service that runs it. Called on the command thread.
class CommandContext {
 public:
  virtual ~CommandContext() = default;

  // The stop command: the service stops taking commands and shuts down.
  virtual void StopService() = 0;
  // True when `port` on the loopback address belongs to root or the desktop user, so that a
  // reply there reaches our own program and no one else.
  virtual bool IsTrustedReplyPort(uint16_t port) = 0;
  // Sends the reply text to 127.0.0.1:`port` from the command socket; true when it was handed over.
  virtual bool SendReplyCommand(const std::string& text, uint16_t port) = 0;
};
