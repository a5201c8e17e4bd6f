#include "platform/compositing/CompositorWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <string>

#include "platform/desktop/DisplayConnections.h"
#include "platform/log/Log.h"

namespace platform::compositing {

using desktop::DisplayConnections;

namespace {

Atom SelectionOf(Display* display) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  return XInternAtom(display, name.c_str(), False);
}

}  // namespace

bool CompositorWatch::CompositedNow() {
  Display* display = DisplayConnections::Open();
  if (display == nullptr) {
    return false;
  }
  const bool composited = XGetSelectionOwner(display, SelectionOf(display)) != 0;
  DisplayConnections::Close(display);
  return composited;
}

CompositorWatch::CompositorWatch(Listener listener) : listener_(std::move(listener)) {
  bool fixes = false;
  Display* display = DisplayConnections::Open([&fixes](Display* d) {
    int eventBase = 0;
    int errorBase = 0;
    fixes = XFixesQueryExtension(d, &eventBase, &errorBase) != 0;
  });
  if (display == nullptr) {
    CLOG(WARNING) << "no X display: no compositing manager";
    return;
  }
  const Atom selection = SelectionOf(display);
  if (fixes) {
    // Chosen before the first look, so that no change between the two goes unseen.
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), selection,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  }
  composited_ = XGetSelectionOwner(display, selection) != 0;
  CLOG(INFO) << (composited_ ? "a compositing manager runs" : "no compositing manager");
  wake_ = fixes ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
  if (wake_ < 0) {
    CLOG(WARNING) << (fixes ? "no eventfd" : "the X server has no XFixes") << ": a compositing manager that starts "
                  << "or stops later goes unnoticed";
    DisplayConnections::Close(display);
    return;
  }
  thread_ = std::thread(&CompositorWatch::Follow, this, display, selection);
}

CompositorWatch::~CompositorWatch() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
      CLOG(ERROR) << "could not wake the watch";
    }
    thread_.join();
  }
  if (wake_ >= 0) {
    ::close(wake_);
  }
}

void CompositorWatch::Follow(void* connection, unsigned long selection) {
  Display* display = static_cast<Display*>(connection);
  int eventBase = 0;
  int errorBase = 0;
  XFixesQueryExtension(display, &eventBase, &errorBase);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != eventBase + XFixesSelectionNotify) {
        continue;
      }
      // The event names the new owner; a look afresh also settles events that queued up.
      const bool composited = XGetSelectionOwner(display, static_cast<Atom>(selection)) != 0;
      if (composited != composited_) {
        composited_ = composited;
        CLOG(INFO) << (composited ? "a compositing manager started" : "the compositing manager ended");
        if (listener_) {
          listener_(composited);
        }
      }
    }
    pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0 && errno != EINTR) {
      CLOG(ERROR) << "poll failed: " << errno;
      break;
    }
    if ((ready[1].revents & POLLIN) != 0 || (ready[0].revents & (POLLHUP | POLLERR)) != 0) {
      break;
    }
  }
  DisplayConnections::Close(display);
}

}  // namespace platform::compositing
