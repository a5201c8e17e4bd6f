#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// The user at the machine's own screen and keyboard, as logind knows it: the active session of
// seat0, when it is a user's session on this machine (not one over the network, not the log-in
// screen's). Read from logind's state through sd-login at each call, so a switch of user or a
// log-out shows at once. Any thread.
class ActiveSession {
 public:
  struct Session {
    std::string id;
    uid_t uid = static_cast<uid_t>(-1);
    std::string display;  // the session's X display (":0"), empty when logind names none
    bool textConsole = false;  // logind's type "tty": a text console, which has no display
  };

  // False when there is no such session (no logind, nobody logged in at the seat, a remote or
  // greeter session in front).
  static bool Find(Session& session);
  // True when `uid` is the user of that session.
  static bool IsActiveLocalUser(uid_t uid);
};

}  // namespace platform
