#pragma once

#include <string>

// Where the elevated service takes its commands. Installed as a system service, systemd keeps its
// AF_UNIX datagram socket at kSystemPath, root's, in a folder only root may change, and starts the
// service at the first datagram; started for one user through the elevation command, the service
// binds a socket in the runtime folder of the user at the desktop, so that the service (root, for
// that user) and the main program (that user) name the same file. Any thread.
class ServiceEndpoint {
 public:
  static constexpr char kSystemPath[] = "/run/corvane/CorvaneService.sock";

  // Where the main program sends: the system service's socket when it is there, else UserPath().
  static std::string Path();
  // The socket of a service started for the desktop user.
  static std::string UserPath();
  // True when the system service's socket is there: a socket of root's in a folder of root's that
  // nobody else can write, so that no other user can have put it there.
  static bool SystemServiceListens();
};
