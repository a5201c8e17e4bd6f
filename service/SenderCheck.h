#pragma once

#include <sys/types.h>

#include <chrono>

// Who may command the service: a process of root or of the desktop user on this machine, known by
// the credentials the kernel attaches to its datagram. A system service (SystemService) serves its
// desktop user only while that user's session is the machine's active local one, looked up again
// at most every kSessionRecheck, so that a stream of pointer moves does not read logind's state for
// each. The receiving loop's thread, except ServeActiveSessionOnly (before the loop starts).
class SenderCheck {
 public:
  static constexpr std::chrono::milliseconds kSessionRecheck{500};

  static bool IsTrustedSender(uid_t sender);
  // From now on the desktop user counts only while its session is in front.
  static void ServeActiveSessionOnly();
  // A system service's: `sender` is the user of the session in front now, another user than the
  // one served (the service then ends, SessionWatch).
  static bool IsNewUserAtTheScreen(uid_t sender);
};
