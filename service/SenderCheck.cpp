#include "service/SenderCheck.h"

#include <atomic>

#include "platform/session/ActiveSession.h"
#include "platform/shellexec/DesktopUser.h"

namespace {

std::atomic<bool> g_activeSessionOnly{false};

}  // namespace

bool SenderCheck::IsTrustedSender(uid_t sender) {
  if (!platform::DesktopUser::IsTrusted(sender)) {
    return false;
  }
  if (sender == 0 || !g_activeSessionOnly) {
    return true;
  }
  static std::chrono::steady_clock::time_point checked{};
  static bool active = false;
  const auto now = std::chrono::steady_clock::now();
  if (now - checked >= kSessionRecheck) {
    active = platform::ActiveSession::IsActiveLocalUser(sender);
    checked = now;
  }
  return active;
}

void SenderCheck::ServeActiveSessionOnly() { g_activeSessionOnly = true; }
