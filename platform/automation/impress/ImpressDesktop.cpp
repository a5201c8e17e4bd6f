#include "platform/automation/impress/ImpressDesktop.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <glog/logging.h>

#include <cstring>
#include <utility>

#include "platform/desktop/X11Desktop.h"
#include "platform/desktop/X11Errors.h"
#include "platform/desktop/X11Query.h"

namespace platform::automation {

namespace {

constexpr char kShowWindowClass[] = "screenClass";
constexpr char kWorkPaneClass[] = "MsoWorkPane";
constexpr char kCommandBarDockClass[] = "MsoCommandBarDock";

// A window the office may show its slides in: the generic X11 back end gives it no class at
// all, the toolkit back ends the office's own ("libreoffice" or "soffice" as its name).
bool OfficeMayOwn(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return true;
  const bool office = hint.res_name && (std::strcmp(hint.res_name, "libreoffice") == 0 ||
                                        std::strcmp(hint.res_name, "soffice") == 0);
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return office;
}

bool Viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window manager shows the window full screen (_NET_WM_STATE_FULLSCREEN).
bool FullScreen(Display* display, Window window) {
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) !=
          Success ||
      data == nullptr) {
    return false;
  }
  bool found = false;
  if (type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullScreen;
  }
  XFree(data);
  return found;
}

}  // namespace

ImpressDesktop::ImpressDesktop(Office office)
    : office_(std::move(office)), x11_(std::make_shared<desktop::X11Desktop>()) {}

desktop::ScreenSize ImpressDesktop::PrimaryScreenSize() { return x11_->PrimaryScreenSize(); }

desktop::WindowHandle ImpressDesktop::FindTopLevelWindow(const std::string& className) {
  if (className == kShowWindowClass) return ShowWindow();
  return x11_->FindTopLevelWindow(className);
}

desktop::WindowHandle ImpressDesktop::FindChildWindow(desktop::WindowHandle parent, const std::string& className) {
  if ((className == kWorkPaneClass || className == kCommandBarDockClass) && parent != 0 && parent == ShowWindow()) {
    return parent;
  }
  return x11_->FindChildWindow(parent, className);
}

bool ImpressDesktop::SetForegroundWindow(desktop::WindowHandle window) { return x11_->SetForegroundWindow(window); }

void ImpressDesktop::ClickLeftButton() {
  if (office_.leaveBlackScreen()) return;
  x11_->ClickLeftButton();
}

desktop::WindowHandle ImpressDesktop::FindNextTopLevelWindow(desktop::WindowHandle after,
                                                             const std::string& className) {
  if (className == kShowWindowClass) return after == 0 ? ShowWindow() : 0;
  return x11_->FindNextTopLevelWindow(after, className);
}

bool ImpressDesktop::GetWindowRect(desktop::WindowHandle window, RECT& rect) {
  return x11_->GetWindowRect(window, rect);
}

desktop::WindowHandle ImpressDesktop::ShowWindow() {
  const std::optional<RECT> wanted = office_.showWindowRect();
  if (!wanted) return 0;
  desktop::x11::DisplayPtr display = desktop::x11::OpenDisplay();
  if (!display) return 0;
  std::vector<Window> candidates;
  Window fullScreen = 0;
  {
    desktop::X11Errors::Expected windowsGone(display.get());
    for (Window window : desktop::x11::TopLevelWindows(display.get())) {
      if (!Viewable(display.get(), window) || !OfficeMayOwn(display.get(), window)) continue;
      candidates.push_back(window);
      if (fullScreen == 0 && FullScreen(display.get(), window)) fullScreen = window;
    }
  }
  for (Window window : candidates) {
    RECT rect;
    if (x11_->GetWindowRect(window, rect) && SameRect(rect, *wanted)) return window;
  }
  // A window manager may place a full-screen window elsewhere than the office asked.
  if (fullScreen != 0) return fullScreen;
  LOG(INFO) << "ImpressDesktop::ShowWindow: no window at the show's place " << wanted->left << "," << wanted->top
            << " " << wanted->right - wanted->left << "x" << wanted->bottom - wanted->top;
  return 0;
}

}  // namespace platform::automation
