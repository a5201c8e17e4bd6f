#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace corvane::test {

// xcompmgr on the current DISPLAY while the object lives, so that translucent windows blend with
// what lies below them as they do on a desktop with a compositor. Start it after the X server.
class CompositeManager {
 public:
  static constexpr char kProgram[] = "/usr/bin/xcompmgr";

  static bool Installed() { return ::access(kProgram, X_OK) == 0; }

  // False when the program could not be started or did not take the screen's compositing
  // selection within 60 s (a loaded machine starts it slowly).
  bool Start() {
    const char* argv[] = {kProgram, nullptr};
    if (::posix_spawn(&pid_, kProgram, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = 0;
      return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      return false;
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    bool running = false;
    for (int i = 0; i < 1200 && !running; ++i) {
      running = XGetSelectionOwner(display, selection) != 0;
      if (!running) {
        ::poll(nullptr, 0, 50);
      }
    }
    XCloseDisplay(display);
    return running;
  }

  // Ends the program as a desktop's compositor ends: the X server takes back its redirection.
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
  }

  ~CompositeManager() { Stop(); }

 private:
  pid_t pid_ = 0;
};

}  // namespace corvane::test
