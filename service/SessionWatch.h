#pragma once

#include <sys/types.h>

#include <functional>
#include <thread>

// The system service follows the session in front: it works for the user at the screen, on that
// user's display, so once another user's session comes to the front (a switch of user, a log-in
// after the served user left) it ends through its orderly shut-down, and systemd starts it again at
// that user's program's next datagram, for that user. The greeter or a remote session in front
// changes nothing: the served user waits, commanding nothing, until back. A thread of its own
// waits for logind's notices; `ended` runs on it, once.
class SessionWatch {
 public:
  // Watches for a user other than `served` (root's service at the greeter: root, 0) at the screen.
  SessionWatch(uid_t served, std::function<void(uid_t atTheScreen)> ended);
  // Stops watching and joins the thread.
  ~SessionWatch();
  SessionWatch(const SessionWatch&) = delete;
  SessionWatch& operator=(const SessionWatch&) = delete;

  // A user with a local session in front, other than `served`: (uid_t)-1 when none.
  static uid_t OtherUserAtTheScreen(uid_t served);

 private:
  void Watch();

  const uid_t served_;
  const std::function<void(uid_t)> ended_;
  int stopFd_ = -1;
  std::thread thread_;
};
