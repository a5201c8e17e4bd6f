#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::test {

// xcompmgr on the display that DISPLAY names, so that see-through windows look as they do on a
// desktop with compositing. Stopped when the object goes.
class CompositingManager {
 public:
  static constexpr char kXcompmgr[] = "/usr/bin/xcompmgr";

  static bool Installed() { return ::access(kXcompmgr, X_OK) == 0; }

  bool Start() {
    const char* argv[] = {kXcompmgr, nullptr};
    if (::posix_spawn(&pid_, kXcompmgr, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = 0;
    }
    return pid_ > 0;
  }

  ~CompositingManager() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = 0;
};

}  // namespace corvane::test
