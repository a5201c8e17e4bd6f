#include "libs/camera/display/VideoWindow.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include "libs/camera/display/VideoPainter.h"
#include "libs/camera/display/X11ErrorTrap.h"
#include "platform/log/Log.h"

namespace {

// How long a host call waits for the window's thread.
constexpr std::chrono::seconds kVideoAnswerLimit(5);
// X keeps positions in 16 signed bits and sizes in 16 unsigned bits.
constexpr int32_t kSmallestPosition = -32768, kLargestPosition = 32767, kLargestSide = 32767;

// What the video window listens to: its own exposure and end, and with a message drain its input.
long VideoWindowEvents(Window drain) {
  const long input = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask;
  return ExposureMask | StructureNotifyMask | (drain != 0 ? input : 0);
}

bool IsInput(const XEvent& event) {
  return event.type == ButtonPress || event.type == ButtonRelease || event.type == MotionNotify ||
         event.type == KeyPress || event.type == KeyRelease;
}

// The input event as the video window got it, its coordinates in the video window, addressed to
// the drain; it goes to the client that made the drain. False when the drain is no window.
bool ForwardInput(Display* display, Window drain, XEvent event) {
  event.xany.window = drain;
  event.xany.send_event = True;
  XSendEvent(display, drain, False, NoEventMask, &event);
  return X11ErrorTrap::Sync(display) == 0;
}

}  // namespace

struct VideoWindow::Request {
  enum class Kind { Owner, Position, Visible, Drain } kind = Kind::Visible;
  uint32_t owner = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool visible = false;
  uint32_t drain = 0;
};

// What the window's thread owns, and what the other threads hand it under the window's lock.
struct VideoWindow::Session {
  Display* display = nullptr;
  int wake = -1;
  // The thread's own.
  Window window = 0;
  std::unique_ptr<VideoPainter> painter;
  int32_t width = 1;
  int32_t height = 1;
  bool visible = false;
  bool dirty = false;
  Window drain = 0;
  bool drainFailed = false;
  std::vector<uint8_t> frame;
  uint32_t frameWidth = 0;
  uint32_t frameHeight = 0;

  // Guarded by the lock.
  Request request;
  uint64_t asked = 0;
  uint64_t done = 0;
  bool result = false;
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  std::vector<uint8_t> pending;
  uint32_t pendingWidth = 0;
  uint32_t pendingHeight = 0;
  bool fresh = false;
  bool stop = false;
};

std::unique_ptr<VideoWindow> VideoWindow::Open() {
  auto session = std::make_unique<Session>();
  session->display = XOpenDisplay(nullptr);
  if (session->display == nullptr) {
    CLOG(WARNING) << "no X display for the video window";
    return nullptr;
  }
  X11ErrorTrap::Watch(session->display);
  session->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return std::unique_ptr<VideoWindow>(new VideoWindow(std::move(session)));
}

VideoWindow::VideoWindow(std::unique_ptr<Session> session)
    : session_(std::move(session)), thread_([this] { Run(); }) {}

VideoWindow::~VideoWindow() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    session_->stop = true;
  }
  Wake();
  thread_.join();
  Session& s = *session_;
  s.painter.reset();
  if (s.window != 0) XDestroyWindow(s.display, s.window);
  X11ErrorTrap::Sync(s.display);
  X11ErrorTrap::Forget(s.display);
  XCloseDisplay(s.display);
  ::close(s.wake);
}

bool VideoWindow::SetOwner(uint32_t owner, int32_t& clientWidth, int32_t& clientHeight) {
  Request request;
  request.kind = Request::Kind::Owner;
  request.owner = owner;
  const bool done = Ask(request);
  std::lock_guard<std::mutex> guard(lock_);
  clientWidth = session_->clientWidth;
  clientHeight = session_->clientHeight;
  return done;
}

bool VideoWindow::SetPosition(int32_t x, int32_t y, int32_t width, int32_t height) {
  Request request;
  request.kind = Request::Kind::Position;
  request.x = x;
  request.y = y;
  request.width = width;
  request.height = height;
  return Ask(request);
}

bool VideoWindow::SetVisible(bool visible) {
  Request request;
  request.kind = Request::Kind::Visible;
  request.visible = visible;
  return Ask(request);
}

bool VideoWindow::SetMessageDrain(uint32_t window) {
  Request request;
  request.kind = Request::Kind::Drain;
  request.drain = window;
  return Ask(request);
}

void VideoWindow::Show(const uint8_t* frame, uint32_t width, uint32_t height) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    Session& s = *session_;
    s.pending.assign(frame, frame + static_cast<std::size_t>(width) * height * 3);
    s.pendingWidth = width;
    s.pendingHeight = height;
    s.fresh = true;
  }
  Wake();
}

void VideoWindow::Wake() {
  const uint64_t one = 1;
  (void)!::write(session_->wake, &one, sizeof one);  // a full counter wakes the loop all the same
}

bool VideoWindow::Ask(const Request& request) {
  std::unique_lock<std::mutex> guard(lock_);
  session_->request = request;
  const uint64_t asked = ++session_->asked;
  guard.unlock();
  Wake();
  guard.lock();
  if (!answered_.wait_for(guard, kVideoAnswerLimit, [&] { return session_->done >= asked; })) {
    CLOG(WARNING) << "the video window's thread did not answer";
    return false;
  }
  return session_->result;
}

void VideoWindow::Run() {
  Session& s = *session_;
  for (;;) {
    Request request;
    uint64_t taken = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (s.stop) return;
      if (s.asked != s.done) {
        request = s.request;
        taken = s.asked;
      }
      if (s.fresh) {
        s.frame.swap(s.pending);
        s.frameWidth = s.pendingWidth;
        s.frameHeight = s.pendingHeight;
        s.fresh = false;
        s.dirty = true;
      }
    }
    if (taken != 0) {
      const bool result = Carry(request);
      std::lock_guard<std::mutex> guard(lock_);
      s.result = result;
      s.done = taken;
      answered_.notify_all();
    }
    ReadEvents();
    if (s.dirty && s.visible && s.painter) {
      s.painter->Paint(s.frame, s.frameWidth, s.frameHeight, s.width, s.height);
    }
    s.dirty = false;
    XFlush(s.display);
    if (XPending(s.display) > 0) continue;
    pollfd ready[] = {{ConnectionNumber(s.display), POLLIN, 0}, {s.wake, POLLIN, 0}};
    ::poll(ready, 2, -1);
    uint64_t count = 0;
    (void)!::read(s.wake, &count, sizeof count);  // only empties the counter
  }
}

bool VideoWindow::Carry(const Request& request) {
  Session& s = *session_;
  // A paint into a window that has just gone fails; that error is not this request's.
  X11ErrorTrap::Sync(s.display);
  switch (request.kind) {
    case Request::Kind::Owner: {
      s.painter.reset();
      if (s.window != 0) XDestroyWindow(s.display, s.window);
      s.window = 0;
      s.visible = false;
      int32_t width = 0, height = 0;
      XWindowAttributes owner{};
      bool made = request.owner == 0;
      if (!made && XGetWindowAttributes(s.display, request.owner, &owner) != 0) {
        s.window = XCreateSimpleWindow(s.display, request.owner, 0, 0, 1, 1, 0, BlackPixel(s.display, 0),
                                       BlackPixel(s.display, 0));
        XSelectInput(s.display, s.window, VideoWindowEvents(s.drain));
        s.painter = std::make_unique<VideoPainter>(s.display, s.window, owner.visual, owner.depth);
        width = owner.width;
        height = owner.height;
        made = true;
      }
      made = X11ErrorTrap::Sync(s.display) == 0 && made;
      if (!made && s.window != 0) {
        s.painter.reset();
        XDestroyWindow(s.display, s.window);
        X11ErrorTrap::Sync(s.display);
        s.window = 0;
      }
      if (!made) CLOG(WARNING) << "0x" << std::hex << request.owner << " is no window to show the video in";
      std::lock_guard<std::mutex> guard(lock_);
      s.clientWidth = made ? width : 0;
      s.clientHeight = made ? height : 0;
      return made;
    }
    case Request::Kind::Position:
      if (s.window == 0) return false;
      s.width = std::clamp(request.width, 1, kLargestSide);
      s.height = std::clamp(request.height, 1, kLargestSide);
      XMoveResizeWindow(s.display, s.window, std::clamp(request.x, kSmallestPosition, kLargestPosition),
                        std::clamp(request.y, kSmallestPosition, kLargestPosition), static_cast<unsigned>(s.width),
                        static_cast<unsigned>(s.height));
      s.dirty = true;
      return X11ErrorTrap::Sync(s.display) == 0;
    case Request::Kind::Visible:
      if (s.window == 0) return !request.visible;
      s.visible = request.visible;
      if (request.visible) {
        XMapWindow(s.display, s.window);
      } else {
        XUnmapWindow(s.display, s.window);
      }
      s.dirty = true;
      return X11ErrorTrap::Sync(s.display) == 0;
    case Request::Kind::Drain:
      s.drain = request.drain;
      s.drainFailed = false;
      if (s.window != 0) {
        XSelectInput(s.display, s.window, VideoWindowEvents(s.drain));
      }
      return X11ErrorTrap::Sync(s.display) == 0;
  }
  return false;
}

void VideoWindow::ReadEvents() {
  Session& s = *session_;
  while (XPending(s.display) > 0) {
    XEvent event;
    XNextEvent(s.display, &event);
    if (event.xany.window != s.window || s.window == 0) continue;
    if (event.type == Expose) {
      s.dirty = true;
    } else if (event.type == DestroyNotify) {
      // The owner went, and its children with it.
      s.painter.reset();
      s.window = 0;
      s.visible = false;
    } else if (s.drain != 0 && IsInput(event) && !ForwardInput(s.display, s.drain, event) && !s.drainFailed) {
      s.drainFailed = true;
      CLOG(WARNING) << "the message window 0x" << std::hex << s.drain << " cannot take the video window's input";
    }
  }
}
