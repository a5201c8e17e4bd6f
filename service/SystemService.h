#pragma once

#include <memory>

class CommandServer;
class SessionWatch;

// The elevated service as a system service of the installation: systemd makes its command socket
// (CorvaneService.socket, open for every local user to send to) and starts the service at the first
// datagram, so no password is asked at log-on. Root runs it for no user in particular: it serves the
// user of the machine's active local session (logind) whose program woke it, on that session's
// display, and root; a remote user or a second user's session in the background is refused. It ends
// with the stop command as before, and when another user's session comes to the front
// (SessionWatch); the next program's datagram starts it again. Main thread.
class SystemService {
 public:
  // The socket systemd handed this process (LISTEN_FDS), -1 when it was started otherwise.
  static int ActivationSocket();

  // Waits for the first datagram of root or of the active local session's user, leaving it for the
  // receiving loop; those of anyone else are read and dropped. Serves that session's user from
  // then on, on its display. False when the wait ended without one (the socket closed).
  static bool ServeTheWakingUser(CommandServer& server);
  // Ends the server once another user than the one served is at the screen; the watch lives as
  // long as the result.
  static std::unique_ptr<SessionWatch> FollowTheScreen(CommandServer& server);
};
