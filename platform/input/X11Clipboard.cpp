#include "platform/input/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/desktop/DisplayConnections.h"
#include "platform/log/Log.h"

namespace platform::input {

namespace {

constexpr auto kTakeTimeout = std::chrono::seconds(5);

struct Atoms {
  Atom clipboard;
  Atom targets;
  Atom utf8;
  Atom text;
  Atom plain;
  Atom plainUtf8;

  explicit Atoms(Display* display)
      : clipboard(XInternAtom(display, "CLIPBOARD", False)),
        targets(XInternAtom(display, "TARGETS", False)),
        utf8(XInternAtom(display, "UTF8_STRING", False)),
        text(XInternAtom(display, "TEXT", False)),
        plain(XInternAtom(display, "text/plain", False)),
        plainUtf8(XInternAtom(display, "text/plain;charset=utf-8", False)) {}
};

// Largest property this server takes in one request (4 bytes per unit of the request size).
std::size_t MaxPropertyBytes(Display* display) {
  long units = XExtendedMaxRequestSize(display);
  if (units == 0) {
    units = XMaxRequestSize(display);
  }
  return static_cast<std::size_t>(units) * 4 - 1024;
}

// The answer to a request, refusing it (property None) until a property is filled in.
XSelectionEvent ReplyTo(const XSelectionRequestEvent& request) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  return reply;
}

void Send(Display* display, XSelectionEvent& reply) {
  XSendEvent(display, reply.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(display);
}

// Nothing to hand over.
void Refuse(Display* display, const XSelectionRequestEvent& request) {
  XSelectionEvent reply = ReplyTo(request);
  Send(display, reply);
}

// Answers one request for the selection: the list of targets or the text; anything else, or a
// text too large for one property, is refused with property None.
void Answer(Display* display, const Atoms& atoms, const XSelectionRequestEvent& request, const std::string& text) {
  XSelectionEvent reply = ReplyTo(request);
  // Old clients leave the property None and mean the target's name.
  const Atom property = request.property == None ? request.target : request.property;
  if (request.target == atoms.targets) {
    const Atom offered[] = {atoms.targets, atoms.utf8, atoms.plainUtf8, atoms.text, atoms.plain, XA_STRING};
    XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), sizeof offered / sizeof offered[0]);
    reply.property = property;
  } else if (request.target == atoms.utf8 || request.target == atoms.plainUtf8 || request.target == atoms.text ||
             request.target == atoms.plain || request.target == XA_STRING) {
    if (text.size() <= MaxPropertyBytes(display)) {
      const Atom type = request.target == atoms.text ? atoms.utf8 : request.target;
      XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
      reply.property = property;
    } else {
      CLOG(WARNING) << "clipboard text of " << text.size() << " bytes too large to hand over";
    }
  }
  Send(display, reply);
}

}  // namespace

X11Clipboard::~X11Clipboard() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
      return;
    }
    request_ = Request::kStop;
  }
  Wake();
  thread_.join();
  ::close(wakeFd_);
}

bool X11Clipboard::SetText(const std::string& utf8) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!StartLocked()) {
    return false;
  }
  pending_ = utf8;
  request_ = Request::kTake;
  const unsigned long ticket = ++asked_;
  lock.unlock();
  Wake();
  lock.lock();
  if (!done_.wait_for(lock, kTakeTimeout, [&] { return served_ >= ticket || failed_; })) {
    CLOG(WARNING) << "clipboard thread did not answer";
    return false;
  }
  return served_ >= ticket && result_;
}

bool X11Clipboard::StartLocked() {
  if (started_) {
    return !failed_;
  }
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    CLOG(ERROR) << "eventfd failed";
    return false;
  }
  started_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void X11Clipboard::Wake() {
  const uint64_t one = 1;
  if (::write(wakeFd_, &one, sizeof one) != sizeof one) {
    CLOG(WARNING) << "clipboard thread not woken";
  }
}

void X11Clipboard::Run() {
  Display* display = desktop::DisplayConnections::Open();
  if (display == nullptr) {
    CLOG(WARNING) << "no X display for the clipboard";
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failed_ = true;
      done_.notify_all();
    }
    for (;;) {
      uint64_t count = 0;
      const bool woken = ::read(wakeFd_, &count, sizeof count) == sizeof count;
      std::lock_guard<std::mutex> lock(mutex_);
      if (!woken || request_ == Request::kStop) {
        return;
      }
    }
  }
  const Atoms atoms(display);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  std::string text;
  bool owner = false;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) {
        if (owner) {
          Answer(display, atoms, event.xselectionrequest, text);
        } else {
          Refuse(display, event.xselectionrequest);  // a requestor always gets an answer
        }
      } else if (event.type == SelectionClear && XGetSelectionOwner(display, atoms.clipboard) != window) {
        // Someone else copied something. A clear that was still queued when we took the clipboard
        // again is stale: we own it now.
        owner = false;
        text.clear();
      }
    }
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      continue;
    }
    if ((fds[1].revents & POLLIN) == 0) {
      continue;
    }
    uint64_t count = 0;
    if (::read(wakeFd_, &count, sizeof count) < 0) {
      continue;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (request_ == Request::kStop) {
      break;
    }
    if (request_ == Request::kTake) {
      request_ = Request::kNone;
      text = pending_;
      const unsigned long ticket = asked_;
      lock.unlock();
      XSetSelectionOwner(display, atoms.clipboard, window, CurrentTime);
      owner = XGetSelectionOwner(display, atoms.clipboard) == window;
      if (!owner) {
        CLOG(WARNING) << "the clipboard could not be taken";
      }
      lock.lock();
      result_ = owner;
      served_ = ticket;
      done_.notify_all();
    }
  }
  XDestroyWindow(display, window);
  desktop::DisplayConnections::Close(display);
}

}  // namespace platform::input
