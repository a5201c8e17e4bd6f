#include "platform/automation/impress/ImpressDesktop.h"

#include <X11/Xlib.h>
#include <glog/logging.h>

#include <chrono>
#include <thread>
#include <utility>

#include "platform/desktop/X11Desktop.h"
#include "platform/desktop/X11Query.h"

namespace platform::automation {

namespace {

constexpr char kShowWindowClass[] = "screenClass";
constexpr char kWorkPaneClass[] = "MsoWorkPane";
constexpr char kCommandBarDockClass[] = "MsoCommandBarDock";
// A show window the office has just shown is mapped once the window manager has placed it.
constexpr auto kMappedWait = std::chrono::seconds(2);
constexpr auto kMappedPoll = std::chrono::milliseconds(20);

bool Viewable(Display* display, Window window) {
  desktop::x11::ErrorsIgnored ignored;
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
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
  const desktop::WindowHandle window = office_.showWindow();
  if (window == 0) return 0;
  desktop::x11::DisplayPtr display = desktop::x11::OpenDisplay();
  if (!display) return 0;
  const auto deadline = std::chrono::steady_clock::now() + kMappedWait;
  while (!Viewable(display.get(), static_cast<Window>(window))) {
    if (std::chrono::steady_clock::now() >= deadline) {
      LOG(INFO) << "ImpressDesktop::ShowWindow: the show's window " << window << " is not on the screen";
      return 0;
    }
    std::this_thread::sleep_for(kMappedPoll);
  }
  return window;
}

}  // namespace platform::automation
