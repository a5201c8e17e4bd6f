#pragma once

#include <string>

// Where the elevated service takes its commands: an AF_UNIX datagram socket in the runtime folder
// of the user at the desktop, so that the service (root, for that user) and the main program (that
// user) name the same file. Any thread.
class ServiceEndpoint {
 public:
  static std::string Path();
};
