#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/net/CommandOutput.h"

extern char** environ;

namespace corvane::test {

// The screen of a private X server as a person sees it: which window is on top, which one has the
// keyboard focus, which one the window manager calls active; with openbox started on request.
// Every wait is bounded. Make it after the server has started; it goes before the server does.
class X11Desk {
 public:
  static constexpr char kOpenbox[] = "/usr/bin/openbox";
  static constexpr char kXdotool[] = "/usr/bin/xdotool";

  X11Desk() : display_(XOpenDisplay(nullptr)) {}
  ~X11Desk() {
    if (windowManager_ > 0) StopWindowManager();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  bool Ok() const { return display_ != nullptr; }

  // Starts openbox and waits until it manages the screen.
  bool StartWindowManager() {
    const char* argv[] = {kOpenbox, "--sm-disable", nullptr};
    if (::posix_spawn(&windowManager_, kOpenbox, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      windowManager_ = 0;
      return false;
    }
    return WaitFor([&] { return RootWindowProperty("_NET_SUPPORTING_WM_CHECK") != 0; });
  }

  // A mapped top-level window of 300 x 200 at the screen's corner, with a class (as xdotool wants)
  // and, when `pid` is not 0, that owner process in _NET_WM_PID.
  Window MakeWindow(const char* className, pid_t pid) {
    Window window = XCreateSimpleWindow(display_, Root(), 0, 0, 300, 200, 0, 0, 0);
    XClassHint hint{const_cast<char*>("corvane"), const_cast<char*>(className)};
    XSetClassHint(display_, window, &hint);
    if (pid != 0) {
      const long owner = pid;
      XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&owner), 1);
    }
    XMapWindow(display_, window);
    XSync(display_, False);
    // Openbox may leave a request that came while it started unread until the next event wakes it.
    WaitFor([&] {
      Nudge();
      XWindowAttributes attributes{};
      return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
    });
    return window;
  }

  void DestroyWindow(Window window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
  }

  // The window with the keyboard focus, as `xdotool getwindowfocus -f` reports it; 0 when unknown.
  Window Focus() {
    std::string output;
    if (platform::CommandOutput::Run(kXdotool, {"getwindowfocus", "-f"}, 64, 10000, output) != 0) return 0;
    try {
      return std::stoul(output);
    } catch (const std::exception&) {
      return 0;
    }
  }

  // True when `front` (or its window-manager frame) is stacked above `back` (or its frame).
  bool InFront(Window front, Window back) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, Root(), &root, &parent, &children, &count)) return false;
    int frontAt = -1;
    int backAt = -1;
    for (unsigned int i = 0; i < count; ++i) {
      if (Contains(children[i], front)) frontAt = static_cast<int>(i);
      if (Contains(children[i], back)) backAt = static_cast<int>(i);
    }
    if (children != nullptr) XFree(children);
    return frontAt >= 0 && backAt >= 0 && frontAt > backAt;
  }

  // A WINDOW property of the root, such as _NET_ACTIVE_WINDOW; 0 when it is not set.
  Window RootWindowProperty(const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Window value = 0;
    if (XGetWindowProperty(display_, Root(), XInternAtom(display_, name, False), 0, 1, False, XA_WINDOW, &type,
                           &format, &items, &after, &data) == Success &&
        data != nullptr && items == 1 && format == 32) {
      value = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return value;
  }

  // Polls the condition until it holds or the limit has passed; its last answer.
  static bool WaitFor(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  Window Root() const { return DefaultRootWindow(display_); }
  Display* display() const { return display_; }

 private:
  // A property change on the root: an X event that wakes the window manager.
  void Nudge() {
    XChangeProperty(display_, Root(), XInternAtom(display_, "CORVANE_TEST_NUDGE", False), XA_CARDINAL, 32,
                    PropModeReplace, nullptr, 0);
    XSync(display_, False);
  }

  // Openbox only notes a SIGTERM and reads the note when its loop next wakes: one that comes just
  // before the loop goes to sleep waits for the next X event, which may never come. Property
  // changes on the root wake it; SIGKILL ends one that still does not go.
  void StopWindowManager() {
    ::kill(windowManager_, SIGTERM);
    const bool ended = WaitFor([&] {
      if (display_ != nullptr) Nudge();
      return ::waitpid(windowManager_, nullptr, WNOHANG) == windowManager_;
    });
    if (!ended) {
      ::kill(windowManager_, SIGKILL);
      ::waitpid(windowManager_, nullptr, 0);
    }
    windowManager_ = 0;
  }

  bool Contains(Window ancestor, Window window) {
    for (Window current = window; current != 0 && current != Root();) {  // up from the window
      if (current == ancestor) return true;
      Window root = 0, parent = 0;
      Window* children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display_, current, &root, &parent, &children, &count)) return false;
      if (children != nullptr) XFree(children);
      current = parent;
    }
    return false;
  }

  Display* display_;
  pid_t windowManager_ = 0;
};

}  // namespace corvane::test
