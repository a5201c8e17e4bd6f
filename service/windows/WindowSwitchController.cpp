#include "service/windows/WindowSwitchController.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/notify/Singleton.h"
#include "platform/desktop/EwmhWindows.h"
#include "platform/desktop/X11WindowFocus.h"
#include "platform/log/Log.h"

namespace {

using platform::desktop::EwmhWindows;

// How long the window manager gets to make the target the active window.
constexpr int kActivationPolls = 100;
constexpr auto kActivationPoll = std::chrono::milliseconds(20);
// Owner chains longer than this are loops.
constexpr int kMaxOwners = 64;

}  // namespace

WindowSwitchController* WindowSwitchController::Instance() { return Singleton<WindowSwitchController>::Instance(); }

WindowSwitchController::WindowSwitchController() { Refresh(); }

void WindowSwitchController::Refresh() {
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    windows_.clear();
  }
  EwmhWindows windows;
  if (!windows.WindowManagerRuns()) {
    CLOG(WARNING) << "no window manager runs: no windows to switch";
    return;
  }
  for (const WindowHandle window : windows.ClientList()) {
    EnumWindowsCallback(windows, window, this);
  }
}

bool WindowSwitchController::EnumWindowsCallback(EwmhWindows& windows, WindowHandle window,
                                                 WindowSwitchController* controller) {
  if (IsSwitchableWindow(windows, window)) {
    std::lock_guard<std::mutex> lock(controller->listMutex_);
    controller->windows_.push_back(window);
  }
  return true;
}

bool WindowSwitchController::IsSwitchableWindow(EwmhWindows& windows, WindowHandle window) {
  // X has no disabled windows; a minimised one is iconic, not withdrawn, and stays switchable.
  if (window == 0 || windows.IsWithdrawn(window) || GetSwitchRoot(windows, window) != window) {
    return false;
  }
  return !windows.Title(window).empty() && !windows.IsToolWindow(window);
}

WindowSwitchController::WindowHandle WindowSwitchController::GetSwitchRoot(EwmhWindows& windows,
                                                                           WindowHandle window) {
  WindowHandle root = window;
  for (int depth = 0; root != 0; ++depth) {
    const WindowHandle owner = windows.TransientFor(root);
    if (owner == 0) break;
    if (depth == kMaxOwners) return 0;
    root = owner;
  }
  return root == 0 || windows.IsWithdrawn(root) ? 0 : root;
}

void WindowSwitchController::SwitchToNext() {
  EwmhWindows windows;
  const WindowHandle candidates[] = {GetSwitchRoot(windows, windows.ActiveWindow()), lastSwitched_};
  WindowHandle target = 0;
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    std::sort(windows_.begin(), windows_.end());
    for (const WindowHandle candidate : candidates) {
      const auto found = std::find(windows_.begin(), windows_.end(), candidate);
      if (candidate != 0 && found != windows_.end()) {
        target = std::next(found) == windows_.end() ? windows_.front() : *std::next(found);
        break;
      }
    }
    if (target == 0 && !windows_.empty()) {
      target = windows_.front();
    }
  }
  SwitchForegroundWindow(target);
  lastSwitched_ = target;
}

void WindowSwitchController::SwitchForegroundWindow(WindowHandle window) {
  if (window == 0) {
    return;
  }
  EwmhWindows windows;
  const std::string title = windows.Title(window);
  CLOG(INFO) << "switchWindow Name:" << title << ", handle:" << window;
  if (windows.IsIconic(window)) {
    windows.Map(window);
  }
  std::string reason = "the window is gone";
  if (platform::desktop::X11WindowFocus::Activate(window)) {
    for (int poll = 0; poll < kActivationPolls; ++poll) {
      if (windows.ActiveWindow() == window) {
        return;
      }
      std::this_thread::sleep_for(kActivationPoll);
    }
    reason = "the window manager did not activate it";
  }
  LOG(ERROR) << platform::QualifiedFunctionName(__PRETTY_FUNCTION__) << " switch window error:" << title
             << " handle:" << window << "reason:" << reason;
}

std::vector<WindowSwitchController::WindowHandle> WindowSwitchController::Windows() const {
  std::lock_guard<std::mutex> lock(listMutex_);
  return windows_;
}
