#include "presenter/overlays/WindowTemplate.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <utility>

#include "core/utils/CommonUtils.h"
#include "platform/desktop/TopmostWindows.h"
#include "platform/log/Log.h"
#include "presenter/overlays/WindowLoop.h"

namespace {

// A window manager that follows EWMH names itself on the root window.
bool WindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) {
    return false;
  }
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &items, &after, &data);
  const bool runs = status == Success && items == 1;
  if (data != nullptr) {
    XFree(data);
  }
  return runs;
}

void KeepAbove(Display* display, Window window) {
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
  XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&above),
                  1);
}

// Maps the window on top. An overlay kept on top goes to the bottom instead while the overlays are
// off the screen (a locked session, a screen locker), never over a locker: TopmostWindows takes it
// off the screen with the others and brings it back with them.
void MapRaised(Display* display, Window window, bool topmost) {
  if (topmost && platform::desktop::TopmostWindows::OffScreen()) {
    XLowerWindow(display, window);
    XMapWindow(display, window);
  } else {
    XMapRaised(display, window);
  }
}

}  // namespace

WindowTemplate::~WindowTemplate() { CLOG(INFO) << "Destruct window " << title_; }

std::shared_ptr<WindowLoop> WindowTemplate::Loop() const {
  std::lock_guard<std::mutex> guard(loopLock_);
  return loop_;
}

Display* WindowTemplate::GetDisplay() const {
  const auto loop = Loop();
  return loop ? loop->GetDisplay() : nullptr;
}

bool WindowTemplate::Create(int x, int y, int width, int height, const std::wstring& title, bool visible,
                            WindowTemplate* parent, unsigned id) {
  title_ = CommonUtils::WideToUtf8(title);
  std::lock_guard<std::mutex> guard(threadLock_);
  if (windowThread_.joinable() || Loop()) {
    CLOG(WARNING) << title_ << ": this object already carried a window";
    return false;
  }
  if (parent != nullptr) {
    const auto loop = parent->Loop();
    if (!loop || parent->GetHwnd() == 0) {
      CLOG(WARNING) << title_ << ": the parent has no window";
      return false;
    }
    {
      std::lock_guard<std::mutex> loopGuard(loopLock_);
      loop_ = loop;
    }
    parent_ = parent;
    bool created = false;
    loop->Send([&] { created = CreateNativeWindow(x, y, width, height, visible, parent->GetHwnd(), id); });
    created_ = created;
    return created;
  }
  windowThread_ = std::thread(&WindowTemplate::WindowThreadProc, this, x, y, width, height, visible, id);
  creationEvent_.Wait();
  return created_;
}

bool WindowTemplate::CreateNativeWindow(int x, int y, int width, int height, bool visible, Window parent,
                                        unsigned id) {
  Display* display = GetDisplay();
  const int screen = DefaultScreen(display);
  XVisualInfo info{};
  const bool inputOnly = IsInputOnly();
  if (!inputOnly && XMatchVisualInfo(display, screen, 32, TrueColor, &info) == 0) {
    CLOG(ERROR) << title_ << ": the display has no 32-bit ARGB visual";
    return false;
  }
  unsigned style = GetStyle();
  if (parent != 0) {
    style = (style & ~(kStylePopup | kStyleChild)) | kStyleChild;
  }
  style = visible ? (style | kStyleVisible) : (style & ~kStyleVisible);
  const bool topmost = parent == 0 && (GetExStyle() & kExStyleTopmost) != 0;

  const Window root = RootWindow(display, screen);
  XSetWindowAttributes attributes{};
  unsigned long mask = CWEventMask;
  attributes.event_mask = StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask;
  if (!inputOnly) {
    colormap_ = XCreateColormap(display, root, info.visual, AllocNone);
    mask |= CWColormap | CWBorderPixel;
    attributes.colormap = colormap_;
    attributes.border_pixel = 0;
    attributes.event_mask |= ExposureMask;
    if (const auto brush = GetBackgroundBrush()) {
      mask |= CWBackPixel;
      attributes.background_pixel = *brush;
    } else {
      mask |= CWBackPixmap;
      attributes.background_pixmap = 0;
    }
  }
  if (topmost) {
    mask |= CWOverrideRedirect;
    attributes.override_redirect = True;
  }
  const Window window =
      XCreateWindow(display, parent != 0 ? parent : root, x, y, std::max(width, 1), std::max(height, 1), 0,
                    inputOnly ? 0 : 32, inputOnly ? InputOnly : InputOutput,
                    inputOnly ? static_cast<Visual*>(CopyFromParent) : info.visual, mask, &attributes);
  if (window == 0) {
    CLOG(ERROR) << title_ << ": XCreateWindow failed";
    if (colormap_ != 0) {
      XFreeColormap(display, colormap_);
      colormap_ = 0;
    }
    return false;
  }
  std::string className = GetWindowClassName();
  XClassHint hint{className.data(), className.data()};
  XSetClassHint(display, window, &hint);
  XStoreName(display, window, title_.c_str());
  if (topmost) {
    if (WindowManagerRuns(display)) {
      KeepAbove(display, window);
    }
    platform::desktop::TopmostWindows::Add(window);
  }
  childId_ = parent != 0 ? id : 0;
  window_ = window;
  Loop()->AddWindow(window, [this](XEvent& event) {
    if (event.type == Expose) {
      if (event.xexpose.count == 0) {
        WindowProcProxy(kPaint, 0, 0);
      }
    } else {
      WindowProcProxy(kXEvent, 0, reinterpret_cast<intptr_t>(&event));
    }
  });
  if ((style & kStyleVisible) != 0) {
    MapRaised(display, window, topmost);
    shown_ = true;
  }
  XSync(display, False);
  CLOG(INFO) << title_ << ": window 0x" << std::hex << window << " of class " << className;
  return true;
}

void WindowTemplate::WindowThreadProc(int x, int y, int width, int height, bool visible, unsigned id) {
  const auto loop = WindowLoop::Open();
  if (loop) {
    {
      std::lock_guard<std::mutex> guard(loopLock_);
      loop_ = loop;
    }
    ownsLoop_ = true;
    created_ = CreateNativeWindow(x, y, width, height, visible, 0, id);
  } else {
    created_ = false;
  }
  const bool created = created_;
  creationEvent_.Set();
  if (created) {
    loopRunning_ = true;
    loop->Run();
  }
  if (loop) {
    loop->Close();
  }
  if (window_ != 0) {
    platform::desktop::TopmostWindows::Remove(window_);  // a loop that ended with its window
  }
  window_ = 0;
  parent_ = nullptr;
  childId_ = 0;
}

intptr_t WindowTemplate::WindowProcProxy(unsigned message, uintptr_t wparam, intptr_t lparam) {
  const Window window = window_;
  if (window == 0) {
    return 0;
  }
  const intptr_t result = WindowProc(window, message, wparam, lparam);
  if (message == kDestroy) {
    CLOG(INFO) << "Destroy Window " << title_;
    parent_ = nullptr;
    window_ = 0;
    childId_ = 0;
    loopRunning_ = false;
    created_ = false;
  }
  return result;
}

intptr_t WindowTemplate::DefWindowProc(Window, unsigned message, uintptr_t, intptr_t) {
  if (message == kClose) {
    DestroyWindow();
  }
  return 0;
}

void WindowTemplate::DestroyWindow() {
  const Window window = window_;
  if (window == 0) {
    return;
  }
  Display* display = GetDisplay();
  Loop()->RemoveWindow(window);
  platform::desktop::TopmostWindows::Remove(window);
  XDestroyWindow(display, window);
  if (colormap_ != 0) {
    XFreeColormap(display, colormap_);
    colormap_ = 0;
  }
  XSync(display, False);
  WindowProcProxy(kDestroy, 0, 0);
}

void WindowTemplate::PostQuitMessage() {
  if (ownsLoop_) {
    Loop()->Quit();
  }
}

void WindowTemplate::FinishWindow(uintptr_t closeParam) {
  std::lock_guard<std::mutex> guard(threadLock_);
  if (window_ != 0) {
    CLOG(INFO) << "FinishWindow " << title_ << " begin";
    if (parent_ != nullptr) {
      SendMessage(kClose, closeParam, 0);
    } else {
      PostMessage(kClose, closeParam, 0);
    }
  }
  if (windowThread_.joinable()) {
    if (windowThread_.get_id() == std::this_thread::get_id()) {
      CLOG(ERROR) << "FinishWindow " << title_ << " called on its own window thread";
      return;
    }
    windowThread_.join();
  }
  loopRunning_ = false;
  {
    std::lock_guard<std::mutex> loopGuard(loopLock_);
    loop_.reset();
  }
  CLOG(INFO) << "FinishWindow " << title_ << " end";
}

void WindowTemplate::ForegroundOnWindowThread() {
  const Window window = window_;
  Display* display = GetDisplay();
  if (window == 0 || display == nullptr) {
    return;
  }
  XEvent activate{};
  activate.xclient.type = ClientMessage;
  activate.xclient.window = window;
  activate.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  activate.xclient.format = 32;
  activate.xclient.data.l[0] = 1;  // a request of an application
  activate.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &activate);
  XWindowAttributes attributes{};
  const bool viewable = XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
  if (viewable) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
  }
  XSync(display, False);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus != window) {
    CLOG(INFO) << "SetForegroundWindow " << (viewable ? "success" : "failed");
    char* name = nullptr;
    if (focus > PointerRoot && XFetchName(display, focus, &name) != 0 && name != nullptr) {
      if (name[0] != '\0') {
        CLOG(INFO) << "Foreground window " << name;
      }
      XFree(name);
    }
  }
}

void WindowTemplate::SetForeground() {
  if (const auto loop = Loop()) {
    loop->Send([this] { ForegroundOnWindowThread(); });
  }
}

void WindowTemplate::ShowWindow(bool show) {
  const auto loop = Loop();
  if (!loop) {
    return;
  }
  loop->Send([this, show] {
    const Window window = window_;
    Display* display = GetDisplay();
    if (window == 0) {
      return;
    }
    const bool topmost = parent_ == nullptr && (GetExStyle() & kExStyleTopmost) != 0;
    if (show && !(topmost && shown_)) {
      // An overlay already shown stays where it is: TopmostWindows keeps it on top, and a raise at
      // every show (the laser pen's every point) would take turns with the zoom's own.
      MapRaised(display, window, topmost);
    } else if (!show) {
      XUnmapWindow(display, window);
    }
    shown_ = show;
    XSync(display, False);
  });
}

void WindowTemplate::MoveWindow(int x, int y, int width, int height) {
  const auto loop = Loop();
  if (!loop) {
    return;
  }
  loop->Send([this, x, y, width, height] {
    const Window window = window_;
    Display* display = GetDisplay();
    if (window == 0) {
      return;
    }
    XMoveResizeWindow(display, window, x, y, static_cast<unsigned>(std::max(width, 1)),
                      static_cast<unsigned>(std::max(height, 1)));
    XSync(display, False);
  });
}

bool WindowTemplate::PostMessage(unsigned message, uintptr_t wparam, intptr_t lparam) {
  const auto loop = Loop();
  return loop && loop->Post([this, message, wparam, lparam] { WindowProcProxy(message, wparam, lparam); });
}

intptr_t WindowTemplate::SendMessage(unsigned message, uintptr_t wparam, intptr_t lparam) {
  const auto loop = Loop();
  if (!loop) {
    return 0;
  }
  // Shared, because the window thread may still run the message after the wait has given up.
  auto answer = std::make_shared<std::atomic<intptr_t>>(0);
  if (!loop->Send([this, message, wparam, lparam, answer] { *answer = WindowProcProxy(message, wparam, lparam); })) {
    return 0;
  }
  return *answer;
}

bool WindowTemplate::SendTask(std::function<void()> task) {
  const auto loop = Loop();
  return loop && loop->Send(std::move(task));
}

void WindowTemplate::SetTimer(unsigned id, std::chrono::milliseconds period) {
  const Window window = window_;
  if (window != 0) {
    Loop()->SetTimer(window, id, period, [this, id] { WindowProcProxy(kTimer, id, 0); });
  }
}

void WindowTemplate::KillTimer(unsigned id) {
  const Window window = window_;
  if (window != 0) {
    Loop()->KillTimer(window, id);
  }
}
