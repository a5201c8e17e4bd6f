#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace corvane::test {

// A private Xvfb on a display number the server picks itself; DISPLAY points at it while it runs.
class XvfbDisplay {
 public:
  static constexpr char kXvfb[] = "/usr/bin/Xvfb";

  static bool Installed() { return ::access(kXvfb, X_OK) == 0; }

  // False when the server did not start within 20 s.
  bool Start(const std::string& size = "1280x800") {
    int fds[2];
    if (::pipe(fds) != 0) {
      return false;
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = size + "x24";
    const char* argv[] = {kXvfb, "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
    if (::posix_spawn(&server_, kXvfb, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      server_ = 0;
    }
    ::close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (server_ > 0 && ::poll(&ready, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
      return false;
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
  }

  ~XvfbDisplay() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
  }

 private:
  pid_t server_ = 0;
};

}  // namespace corvane::test
