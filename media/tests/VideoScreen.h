#pragma once

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/CommandOutput.h"
#include "tests/support/ScreenShot.h"

namespace corvane::test {

// The private X screen as a person sees it: screenshots without the pointer (XGetImage of the root
// never holds it), windows by name, clicks; every wait bounded. Include after gtest: Xlib's macros
// (None, Bool) clash with its names.
class VideoScreen {
 public:
  static constexpr char kXdotool[] = "/usr/bin/xdotool";
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1200;

  struct Pixel {
    int r = 0, g = 0, b = 0;
    bool Red() const { return r > 180 && g < 80 && b < 80; }
    bool Black() const { return r < 24 && g < 24 && b < 24; }
    bool White() const { return r > 230 && g > 230 && b > 230; }
    bool ButtonGrey() const { return r > 30 && r < 70 && g > 30 && g < 70 && b > 30 && b < 70; }
  };

  static bool Installed() { return ::access(kXdotool, X_OK) == 0; }

  // Takes a screenshot in this process; false when the screen cannot be read or is smaller than
  // kWidth x kHeight. `savePng`, when set, keeps it for a person to see.
  bool Grab(const std::string& savePng = "") {
    ScreenShot shot;
    if (!shot.Ok() || shot.Width() < kWidth || shot.Height() < kHeight) {
      return false;
    }
    shot_ = std::move(shot);
    if (!savePng.empty()) {
      shot_.SavePng(savePng);
    }
    return true;
  }

  // The pixel of the last screenshot; while WaitUntilSeen polls, the pixel on the screen now.
  Pixel At(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return {};
    const Rgb colour = live_ != nullptr ? ScreenShot(live_, x, y, 1, 1).Pixel(x, y) : shot_.Pixel(x, y);
    return {colour.r, colour.g, colour.b};
  }

  // Polls until the screen shows what `seen` looks for; its last answer. A poll reads only the
  // pixels `seen` asks for; once they show it, a screenshot is taken and `seen` must hold there too.
  bool WaitUntilSeen(const std::function<bool()>& seen, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    Display* live = XOpenDisplay(nullptr);
    if (live == nullptr) return false;
    // A pixel off the screen would be an X error, which ends the process.
    if (DisplayWidth(live, DefaultScreen(live)) < kWidth || DisplayHeight(live, DefaultScreen(live)) < kHeight) {
      XCloseDisplay(live);
      return false;
    }
    const bool shown = WaitFor(
        [&] {
          live_ = live;
          const bool polled = seen();
          live_ = nullptr;
          return polled && Grab() && seen();
        },
        limit);
    XCloseDisplay(live);
    return shown;
  }

  // The ids of the windows (at any depth) named `name` (_NET_WM_NAME, else WM_NAME), as xdotool
  // writes them; only viewable ones when `visibleOnly`. The server is grabbed for the walk, so no
  // window vanishes halfway.
  static std::vector<std::string> Windows(const std::string& name, bool visibleOnly = false) {
    std::vector<std::string> ids;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return ids;
    XGrabServer(display);
    Collect(display, DefaultRootWindow(display), name, visibleOnly, ids);
    XUngrabServer(display);
    XCloseDisplay(display);
    return ids;
  }

  static bool Xdotool(const std::vector<std::string>& arguments) {
    std::string output;
    return platform::CommandOutput::Run(kXdotool, arguments, 4096, 10000, output) == 0;
  }

  static bool Click(int x, int y) {
    return Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }

  static bool WaitFor(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  static void Collect(Display* display, Window parent, const std::string& name, bool visibleOnly,
                      std::vector<std::string>& ids) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (NameOf(display, children[i]) == name &&
          (!visibleOnly ||
           (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable))) {
        ids.push_back(std::to_string(children[i]));
      }
      Collect(display, children[i], name, visibleOnly, ids);
    }
    if (children != nullptr) XFree(children);
  }

  static std::string NameOf(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr && format == 8) {
      name.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data != nullptr) XFree(data);
    char* plain = nullptr;
    if (name.empty() && XFetchName(display, window, &plain) != 0 && plain != nullptr) {
      name = plain;
      XFree(plain);
    }
    return name;
  }

  ScreenShot shot_;
  Display* live_ = nullptr;  // set while WaitUntilSeen polls
};

}  // namespace corvane::test
