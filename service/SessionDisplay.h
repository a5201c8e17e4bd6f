#pragma once

#include <sys/types.h>

#include <string>

// The X display a system service works on for its user: the display (":N") logind names for the
// session, else that of the program that woke it (when it runs as the user), and the X authority of
// that program, else the user's own ~/.Xauthority. The authority file is copied, once checked to be
// the user's own plain file, into root's `folder`, and the process's DISPLAY and XAUTHORITY name what
// was found, so that every X connection the service opens reaches that session. Called on the main
// thread before any other thread starts (it changes the environment).
class SessionDisplay {
 public:
  // `textConsole`: the session in front is a text console, which has no display of its own to
  // lend; the waking program's is then not taken either.
  static void Use(pid_t waker, uid_t user, const std::string& sessionDisplay, bool textConsole,
                  const std::string& folder);

  // ":N" or ":N.M": a display of this machine.
  static bool IsLocalDisplay(const std::string& display);
};
