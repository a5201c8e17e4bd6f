#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

namespace corvane::test {

// A mapped, focused window on its own connection that collects the keys typed into it and can
// read or take the CLIPBOARD selection. Every wait is bounded.
class X11TestWindow {
 public:
  X11TestWindow() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
      return;
    }
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | PropertyChangeMask);
    XMapWindow(display_, window_);
    XSync(display_, False);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
  }

  ~X11TestWindow() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

  bool Ok() const { return display_ != nullptr; }

  // Key presses received within the wait: the keysym of each (level 0 of its key code), until
  // `count` arrived or `waitMs` passed. Other events are kept aside.
  std::vector<KeySym> Presses(std::size_t count, int waitMs = 5000) {
    Collect(waitMs, [&] { return presses_.size() >= count; });
    return presses_;
  }

  // The keysyms of every key press seen so far, after a short quiet time.
  std::vector<KeySym> PressesAfterQuiet(int quietMs = 500) {
    Collect(quietMs, [] { return false; });
    return presses_;
  }

  // The CLIPBOARD text as UTF-8; `ok` false when nobody answered.
  std::string ReadClipboard(bool& ok, int waitMs = 5000) {
    ok = false;
    const Atom property = XInternAtom(display_, "CORVANE_TEST_PASTE", False);
    XConvertSelection(display_, clipboard_, utf8_, property, window_, CurrentTime);
    XFlush(display_);
    XEvent notify{};
    bool arrived = false;
    Collect(waitMs, [&] { return arrived; }, [&](XEvent& event) {
      if (event.type == SelectionNotify) {
        notify = event;
        arrived = true;
      }
    });
    if (!arrived || notify.xselection.property == None) {
      return std::string();
    }
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, window_, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items, &after,
                       &data);
    std::string text;
    if (data != nullptr) {
      text.assign(reinterpret_cast<char*>(data), items);
      XFree(data);
    }
    ok = true;
    return text;
  }

  // Takes the CLIPBOARD (without serving it) so a test can see whether someone else takes it.
  void OwnClipboard() {
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    XSync(display_, False);
  }
  bool OwnsClipboard() { return XGetSelectionOwner(display_, clipboard_) == window_; }

  Display* display() const { return display_; }

 private:
  template <class Done, class OnOther>
  void Collect(int waitMs, Done done, OnOther onOther) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!done()) {
      while (XPending(display_) > 0 && !done()) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == KeyPress) {
          presses_.push_back(XLookupKeysym(&event.xkey, 0));
        } else if (event.type == MappingNotify) {
          XRefreshKeyboardMapping(&event.xmapping);
        } else {
          onOther(event);
        }
      }
      if (done()) {
        break;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        break;
      }
      pollfd ready{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&ready, 1, static_cast<int>(left));
    }
  }

  template <class Done>
  void Collect(int waitMs, Done done) {
    Collect(waitMs, done, [](XEvent&) {});
  }

  Display* display_;
  Window window_ = 0;
  Atom clipboard_ = 0;
  Atom utf8_ = 0;
  std::vector<KeySym> presses_;
};

}  // namespace corvane::test
