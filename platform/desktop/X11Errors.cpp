#include "platform/desktop/X11Errors.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/log/Log.h"

// Last: Xlibint.h defines min and max as macros.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // _XDefaultError and _XDefaultIOError: Xlib's defaults, which end the process

namespace platform::desktop {

// The requests one Expected covers: serials from `from` up to, not including, `to`.
struct X11Errors::Expected::Range {
  unsigned long from = 0;
  unsigned long to = ULONG_MAX;  // open while the Expected lives
  std::atomic<int> first{0};
};

namespace {

std::atomic<void (*)()> g_lastStep{nullptr};

using Range = X11Errors::Expected::Range;

struct Connection {
  std::vector<std::shared_ptr<Range>> expected;
  bool broken = false;
};

struct Routes {
  std::mutex lock;
  std::map<Display*, Connection> connections;
  // What was installed before, for the connections that are not ours: each handler found in our
  // place, oldest first (Qt's, then a library's that hands on what it found, which was ours).
  std::vector<XErrorHandler> otherErrors;
  XIOErrorHandler otherLosses = nullptr;
};

// Never destroyed: connections may close from static destructors (a host that exits with the zoom
// still up), after this file's statics would be gone.
Routes& State() {
  static Routes* const routes = new Routes;
  return *routes;
}

// How many of the handlers installed before an error has been with, newest first: one that hands it
// back (a library's own that falls back on what it found, which was ours) sends it on to the one
// before it, never round again.
thread_local std::size_t t_othersTried = 0;

void LogError(Display* display, const XErrorEvent* event) {
  char text[256] = {};
  XGetErrorText(display, event->error_code, text, sizeof text);
  LOG(WARNING) << "X error " << static_cast<int>(event->error_code) << " (" << text << ") of request "
               << static_cast<int>(event->request_code) << "." << static_cast<int>(event->minor_code)
               << " on resource 0x" << std::hex << event->resourceid;
}

// Closed ranges whose requests the server has all answered cannot take an error any more.
void Prune(Display* display, Connection& connection) {
  const unsigned long answered = LastKnownRequestProcessed(display);
  auto& expected = connection.expected;
  for (auto it = expected.begin(); it != expected.end();) {
    it = (*it)->to != ULONG_MAX && (*it)->to <= answered + 1 ? expected.erase(it) : it + 1;
  }
}

int RouteError(Display* display, XErrorEvent* event) {
  Routes& routes = State();
  XErrorHandler other = nullptr;
  {
    std::lock_guard<std::mutex> guard(routes.lock);
    auto found = routes.connections.find(display);
    if (found == routes.connections.end()) {
      const std::size_t others = routes.otherErrors.size();
      other = t_othersTried < others ? routes.otherErrors[others - 1 - t_othersTried] : nullptr;
    } else {
      for (const auto& range : found->second.expected) {
        if (event->serial >= range->from && event->serial < range->to) {
          int none = 0;
          range->first.compare_exchange_strong(none, event->error_code);
          return 0;
        }
      }
    }
  }
  if (other == nullptr) {
    LogError(display, event);
    return 0;
  }
  const std::size_t tried = t_othersTried++;
  const int result = other(display, event);
  t_othersTried = tried;
  return result;
}

int RouteLoss(Display* display) {
  Routes& routes = State();
  XIOErrorHandler other = nullptr;
  {
    std::lock_guard<std::mutex> guard(routes.lock);
    auto found = routes.connections.find(display);
    if (found != routes.connections.end()) {
      if (!found->second.broken) {
        found->second.broken = true;
        LOG(ERROR) << "the connection to the X server broke (display " << DisplayString(display) << ")";
      }
      return 0;
    }
    other = routes.otherLosses;
  }
  // Once the handlers return, Xlib ends the process for a connection whose opener asked nothing
  // else (one not yet ours, which broke while XOpenDisplay still waited on the server or while
  // DisplayConnections set it up, or a library's). From any thread but the main one, the process's
  // destructors would then run while the GUI thread goes on with the windows they take away: the
  // program ends here, at once, with the status Xlib gives.
  if (display->exit_handler == _XDefaultIOErrorExit && ::gettid() != ::getpid()) {
    LOG(ERROR) << "the connection to the X server broke (display " << DisplayString(display)
               << ") on a thread of its own: the program ends";
    if (void (*step)() = g_lastStep.load()) {
      step();
    }
    std::_Exit(1);
  }
  return other != nullptr ? other(display) : _XDefaultIOError(display);
}

// After the handler has returned for a connection of ours, where Xlib would end the process. Xlib
// has taken the connection's user lock (XLockDisplay's) for this thread, for good: meant for a
// thread about to exit, it leaves every other thread's next call on the connection waiting
// forever, its owner's close too. And it has let go of the connection's own lock, which its caller
// lets go once more on return. So give back the first and take back the second: every thread's
// call on the broken connection returns at once, and its owner can close it.
void KeepRunning(Display* display, void*) {
  XUnlockDisplay(display);
  LockDisplay(display);
}

}  // namespace

void X11Errors::Install() {
  Routes& routes = State();
  std::lock_guard<std::mutex> guard(routes.lock);
  const XErrorHandler errorsBefore = XSetErrorHandler(RouteError);
  auto& others = routes.otherErrors;
  if (errorsBefore != RouteError && errorsBefore != _XDefaultError &&
      std::find(others.begin(), others.end(), errorsBefore) == others.end()) {
    others.push_back(errorsBefore);
  }
  const XIOErrorHandler lossesBefore = XSetIOErrorHandler(RouteLoss);
  if (lossesBefore != RouteLoss) {
    routes.otherLosses = lossesBefore == _XDefaultIOError ? nullptr : lossesBefore;
  }
}

void X11Errors::Adopt(Display* display) {
  XSetIOErrorExitHandler(display, KeepRunning, nullptr);
  Routes& routes = State();
  std::lock_guard<std::mutex> guard(routes.lock);
  routes.connections[display] = Connection{};
}

void X11Errors::Forget(Display* display) {
  Routes& routes = State();
  std::lock_guard<std::mutex> guard(routes.lock);
  routes.connections.erase(display);
}

bool X11Errors::Broken(Display* display) {
  Routes& routes = State();
  std::lock_guard<std::mutex> guard(routes.lock);
  auto found = routes.connections.find(display);
  return found != routes.connections.end() && found->second.broken;
}

void X11Errors::SetLastStep(void (*step)()) { g_lastStep = step; }

X11Errors::Expected::Expected(Display* display) : display_(display), range_(std::make_shared<Range>()) {
  if (display_ == nullptr) {
    return;
  }
  range_->from = NextRequest(display_);
  Routes& routes = State();
  std::lock_guard<std::mutex> guard(routes.lock);
  auto found = routes.connections.find(display_);
  if (found == routes.connections.end()) {
    LOG(WARNING) << "errors expected on a connection the program did not open: they go to its handler";
    return;
  }
  Prune(display_, found->second);
  found->second.expected.push_back(range_);
}

X11Errors::Expected::~Expected() {
  if (display_ == nullptr) {
    return;
  }
  Routes& routes = State();
  std::lock_guard<std::mutex> guard(routes.lock);
  range_->to = NextRequest(display_);
  auto found = routes.connections.find(display_);
  if (found != routes.connections.end()) {
    Prune(display_, found->second);
  }
}

int X11Errors::Expected::Sync() {
  if (display_ != nullptr) {
    XSync(display_, False);
  }
  return First();
}

int X11Errors::Expected::First() const { return range_->first.load(); }

}  // namespace platform::desktop
