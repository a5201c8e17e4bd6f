#include "platform/magnification/ZoomWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/desktop/DisplayConnections.h"
#include "platform/desktop/TopmostWindows.h"
#include "platform/desktop/X11Errors.h"
#include "platform/log/Log.h"
#include "platform/magnification/RootBackground.h"
#include "platform/magnification/ZoomPainter.h"

namespace {

using Clock = std::chrono::steady_clock;

// The session thread's eventfd: a write wakes the thread, a read takes what woke it. Neither fails
// in a way that matters here (a full counter still wakes it, an empty one had nothing to take).
void Wake(int eventFd) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(eventFd, &one, sizeof one);
}

void TakeWakes(int eventFd) {
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t taken = ::read(eventFd, &count, sizeof count);
}

// One frame at 60 frames a second.
constexpr std::chrono::milliseconds kFrame(16);
// How long Show and Hide wait for the window's thread.
constexpr std::chrono::seconds kAnswerLimit(5);

// Whether the zoom goes above the windows over it (`children` bottom first): never above one the
// program's overlays stay below (a screen locker, a window that keeps itself on top), nor while
// the session is locked.
bool MayRaise(Window zoom, const Window* children, unsigned count) {
  bool aboveZoom = false;
  for (unsigned i = 0; i < count; ++i) {
    if (aboveZoom && platform::desktop::TopmostWindows::LeavesAbove(children[i])) {
      return false;
    }
    aboveZoom = aboveZoom || children[i] == zoom;
  }
  return true;
}

// The extension the zoom window needs and the server lacks; null when it has them all.
const char* MissingExtension(Display* display, int& damageEvent) {
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XCompositeQueryExtension(display, &event, &error) || !XCompositeQueryVersion(display, &major, &minor) ||
      (major == 0 && minor < 2)) {
    return "Composite 0.2";
  }
  if (!XRenderQueryExtension(display, &event, &error)) {
    return "RENDER";
  }
  if (!XDamageQueryExtension(display, &damageEvent, &error)) {
    return "DAMAGE";
  }
  if (!XShapeQueryExtension(display, &event, &error) || !XShapeQueryVersion(display, &major, &minor) ||
      (major == 1 && minor < 1)) {
    return "SHAPE 1.1";
  }
  return nullptr;
}

}  // namespace

// What the window's thread owns, and the view it is asked to show.
struct ZoomWindow::Session {
  struct View {
    double factor;
    int x;
    int y;
  };

  ~Session();

  Display* display = nullptr;
  // Windows may go away between listing them and reading their pixmaps: the errors that brings
  // on the zoom's connection are expected.
  std::unique_ptr<platform::desktop::X11Errors::Expected> windowsGone;
  bool redirected = false;
  Window window = 0;
  int width = 0;
  int height = 0;
  int damageEvent = 0;
  int wake = -1;
  std::unique_ptr<RootBackground> background;
  std::unique_ptr<ZoomPainter> painter;
  std::map<Window, Damage> damages;
  // The thread's own state.
  View view{1.0, 0, 0};
  bool mapped = false;
  bool dirty = false;
  bool restacked = false;
  uint64_t taken = 0;
  Clock::time_point lastFrame = Clock::now() - kFrame;

  // Guarded by the ZoomWindow's lock.
  double factor = 1.0;
  int x = 0;
  int y = 0;
  uint64_t asked = 0;
  uint64_t shown = 0;
  bool stop = false;
};

// What Open made, undone, once no thread uses it. On a connection that broke, each request returns
// at once and does nothing.
ZoomWindow::Session::~Session() {
  for (const auto& tracked : damages) {
    XDamageDestroy(display, tracked.second);
  }
  painter.reset();
  background.reset();
  if (window != 0) {
    platform::desktop::TopmostWindows::Remove(window);
    XDestroyWindow(display, window);
  }
  if (redirected) {
    XCompositeUnredirectSubwindows(display, DefaultRootWindow(display), CompositeRedirectAutomatic);
  }
  if (windowsGone) {
    windowsGone->Sync();
    windowsGone.reset();
  }
  platform::desktop::DisplayConnections::Close(display);
  if (wake >= 0) {
    ::close(wake);
  }
}

std::unique_ptr<ZoomWindow> ZoomWindow::Open(std::string& whyNot) {
  auto session = std::make_unique<Session>();
  const char* missing = nullptr;
  session->display = platform::desktop::DisplayConnections::Open(
      [&](Display* display) { missing = MissingExtension(display, session->damageEvent); });
  Display* display = session->display;
  if (display == nullptr) {
    whyNot = "no X display";
    return nullptr;
  }
  if (missing != nullptr) {
    whyNot = std::string("the X server lacks ") + missing;
    return nullptr;
  }
  session->windowsGone = std::make_unique<platform::desktop::X11Errors::Expected>(display);
  const Window root = DefaultRootWindow(display);
  const int screen = DefaultScreen(display);
  session->width = DisplayWidth(display, screen);
  session->height = DisplayHeight(display, screen);
  // The server's formats are read at the first such question: none when the connection broke.
  const XRenderPictFormat* format = XRenderFindVisualFormat(display, DefaultVisual(display, screen));
  if (format == nullptr) {
    whyNot = platform::desktop::X11Errors::Broken(display) ? "the connection to the X server broke"
                                                           : "the screen's visual has no picture format";
    return nullptr;
  }
  // Every top-level window gets a pixmap to read from; a compositing manager's own (manual)
  // redirection stays as it is.
  XCompositeRedirectSubwindows(display, root, CompositeRedirectAutomatic);
  session->redirected = true;
  session->background = std::make_unique<RootBackground>(display, format, session->width, session->height);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixmap = 0;
  attributes.event_mask = ExposureMask;
  session->window = XCreateWindow(display, root, 0, 0, session->width, session->height, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixmap | CWEventMask,
                                  &attributes);
  XShapeCombineRectangles(display, session->window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  XClassHint hint{const_cast<char*>("corvane"), const_cast<char*>("CorvaneZoomWindow")};
  XSetClassHint(display, session->window, &hint);
  XStoreName(display, session->window, "Corvane zoom");
  // Listed with the program's other overlays, which are kept above other programs' windows: they
  // never contend with it, which raises itself over every window, theirs too.
  platform::desktop::TopmostWindows::Add(session->window);
  XSelectInput(display, root, SubstructureNotifyMask | PropertyChangeMask);  // windows and the wallpaper
  session->painter = std::make_unique<ZoomPainter>(display, session->window, *session->background, format,
                                                   session->width, session->height);
  session->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  XSync(display, False);
  if (platform::desktop::X11Errors::Broken(display)) {
    whyNot = "the connection to the X server broke";
    return nullptr;
  }
  LOG(INFO) << "ZoomWindow::Open: over " << session->width << "x" << session->height;
  return std::unique_ptr<ZoomWindow>(new ZoomWindow(std::move(session)));
}

ZoomWindow::ZoomWindow(std::unique_ptr<Session> session)
    : session_(std::move(session)), thread_([this] { Run(); }) {}

ZoomWindow::~ZoomWindow() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    session_->stop = true;
  }
  Wake(session_->wake);
  thread_.join();
}

bool ZoomWindow::Show(double factor, int x, int y) { return Ask(factor, x, y); }

void ZoomWindow::Hide() {
  if (!Ask(1.0, 0, 0)) {
    LOG(WARNING) << "ZoomWindow::Hide: the zoom window did not answer";
  }
}

bool ZoomWindow::Ask(double factor, int x, int y) {
  std::unique_lock<std::mutex> guard(lock_);
  session_->factor = factor;
  session_->x = x;
  session_->y = y;
  const uint64_t asked = ++session_->asked;
  Wake(session_->wake);
  return answered_.wait_for(guard, kAnswerLimit, [&] { return session_->shown >= asked; });
}

void ZoomWindow::Run() {
  Session& s = *session_;
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (s.stop) {
        return;
      }
      if (s.asked != s.taken) {
        s.taken = s.asked;
        s.view = {s.factor, s.x, s.y};
        s.dirty = true;
        s.restacked = true;
      }
    }
    if (platform::desktop::X11Errors::Broken(s.display)) {
      // The X server went away: nothing to show any more; answer and wait for the end.
      {
        std::lock_guard<std::mutex> guard(lock_);
        s.shown = s.taken;
        answered_.notify_all();
      }
      pollfd wake = {s.wake, POLLIN, 0};
      ::poll(&wake, 1, -1);
      TakeWakes(s.wake);
      continue;
    }
    SetMapped(s.view.factor > 1.0);
    ReadEvents();
    if (s.mapped && s.restacked) {
      TrackWindows();
    }
    const Clock::time_point now = Clock::now();
    if (s.mapped && s.dirty && now - s.lastFrame >= kFrame) {
      for (const auto& tracked : s.damages) {
        XDamageSubtract(s.display, tracked.second, 0, 0);
      }
      s.painter->Paint(s.view.factor, s.view.x, s.view.y);
      s.lastFrame = now;
      s.dirty = false;
    }
    if (!s.dirty || !s.mapped) {
      XSync(s.display, False);
      std::lock_guard<std::mutex> guard(lock_);
      if (s.shown != s.taken) {
        s.shown = s.taken;
        answered_.notify_all();
      }
    }
    int wait = -1;
    if (s.mapped && s.dirty) {
      wait = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(s.lastFrame + kFrame - Clock::now()).count());
      wait = wait < 0 ? 0 : wait;
    }
    if (XPending(s.display) > 0) {
      continue;
    }
    pollfd ready[] = {{ConnectionNumber(s.display), POLLIN, 0}, {s.wake, POLLIN, 0}};
    ::poll(ready, 2, wait);
    TakeWakes(s.wake);
  }
}

void ZoomWindow::SetMapped(bool mapped) {
  Session& s = *session_;
  if (mapped == s.mapped) {
    return;
  }
  s.mapped = mapped;
  if (mapped) {
    s.background->Take();
    if (platform::desktop::TopmostWindows::OffScreen()) {
      XLowerWindow(s.display, s.window);  // a window made last lies on top of all, a screen locker's too
    }
    XMapWindow(s.display, s.window);  // in its place: TrackWindows raises it where it may go
    return;
  }
  XUnmapWindow(s.display, s.window);
  for (const auto& tracked : s.damages) {
    XDamageDestroy(s.display, tracked.second);
  }
  s.damages.clear();
}

void ZoomWindow::ReadEvents() {
  Session& s = *session_;
  const Window root = DefaultRootWindow(s.display);
  while (XPending(s.display) > 0) {
    XEvent event;
    XNextEvent(s.display, &event);
    if (event.type == s.damageEvent + XDamageNotify || event.type == Expose) {
      s.dirty = true;
    } else if (event.type == DestroyNotify) {
      s.damages.erase(event.xdestroywindow.window);  // the server drops its damage with it
      s.restacked = true;
    } else if (event.xany.window == root && event.type != ConfigureNotify) {
      s.restacked = true;  // created, mapped, unmapped, reparented, or a new wallpaper
    } else if (event.type == ConfigureNotify && event.xconfigure.window != s.window) {
      s.restacked = true;
    }
  }
}

void ZoomWindow::TrackWindows() {
  Session& s = *session_;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::set<Window> present;
  if (XQueryTree(s.display, DefaultRootWindow(s.display), &parent, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      if (children[i] != s.window) {
        present.insert(children[i]);
        if (s.damages.count(children[i]) == 0) {
          s.damages[children[i]] = XDamageCreate(s.display, children[i], XDamageReportNonEmpty);
        }
      }
    }
    if (count > 0 && children[count - 1] != s.window && MayRaise(s.window, children, count)) {
      XRaiseWindow(s.display, s.window);  // a window came up above the zoom
    }
    if (children != nullptr) {
      XFree(children);
    }
  }
  for (auto tracked = s.damages.begin(); tracked != s.damages.end();) {
    if (present.count(tracked->first) != 0) {
      ++tracked;
    } else {
      XDamageDestroy(s.display, tracked->second);  // reparented away or unknown
      tracked = s.damages.erase(tracked);
    }
  }
  s.restacked = false;
  s.dirty = true;
}
