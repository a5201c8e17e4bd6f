#pragma once

#include <string>

// What a command may do to the service that runs it. Called on the command thread.
class CommandContext {
 public:
  virtual ~CommandContext() = default;

  // The stop command: the service stops taking commands and shuts down.
  virtual void StopService() = 0;
  // Sends the reply text from the command socket to the address the command came from (a socket
  // of root or the desktop user, as its credentials said); true when it was handed over.
  virtual bool SendReplyCommand(const std::string& text, const std::string& address) = 0;
};
