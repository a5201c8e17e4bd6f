#pragma once

#include <sys/types.h>

// Who may command the service: a process of root or of the desktop user on this machine, known by
// the credentials the kernel attaches to its datagram. Any thread.
class SenderCheck {
 public:
  static bool IsTrustedSender(uid_t sender);
};
