#include "service/SessionWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/session/ActiveSession.h"
#include "platform/session/SessionMonitor.h"

SessionWatch::SessionWatch(uid_t served, std::function<void(uid_t)> ended)
    : served_(served), ended_(std::move(ended)), stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (stopFd_ < 0) {
    // A watch that could not be stopped could not be joined either: none runs, and another user
    // at the screen is noticed at the first datagram, as the served user's check looks again.
    CLOG(ERROR) << ">> the session watch cannot run: " << std::strerror(errno);
    return;
  }
  thread_ = std::thread(&SessionWatch::Watch, this);
}

SessionWatch::~SessionWatch() {
  if (stopFd_ < 0) {
    return;
  }
  const uint64_t one = 1;
  (void)!::write(stopFd_, &one, sizeof one);
  thread_.join();
  ::close(stopFd_);
}

uid_t SessionWatch::OtherUserAtTheScreen(uid_t served) {
  platform::ActiveSession::Session session;
  return platform::ActiveSession::Find(session) && session.uid != served ? session.uid : static_cast<uid_t>(-1);
}

void SessionWatch::Watch() {
  platform::SessionMonitor monitor;
  if (monitor.Fd() < 0) {
    CLOG(WARNING) << ">> logind's seats cannot be watched: a new user at the screen is noticed at its first datagram";
  }
  // The state may have changed between the start-up's look and the watch's beginning.
  for (bool first = true;; first = false) {
    if (!first) {
      pollfd ready[2] = {{stopFd_, POLLIN, 0}, {monitor.Fd(), POLLIN, 0}};
      if (::poll(ready, monitor.Fd() >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
        CLOG(ERROR) << ">> waiting for logind failed: " << errno;
        return;
      }
      if (ready[0].revents != 0) {
        return;
      }
      monitor.Flush();
    }
    const uid_t other = OtherUserAtTheScreen(served_);
    if (other != static_cast<uid_t>(-1)) {
      CLOG(INFO) << ">> uid " << other << " is at the screen now, not uid " << served_ << ": the service ends";
      ended_(other);
      return;
    }
  }
}
