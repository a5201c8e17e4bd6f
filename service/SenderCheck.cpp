#include "service/SenderCheck.h"

#include <atomic>

#include "platform/session/ActiveSession.h"
#include "platform/shellexec/DesktopUser.h"

namespace {

std::atomic<bool> g_activeSessionOnly{false};

// The user of the active local session, (uid_t)-1 when none, asked at most every kSessionRecheck.
uid_t UserAtTheScreen() {
  static std::chrono::steady_clock::time_point checked{};
  static uid_t user = static_cast<uid_t>(-1);
  const auto now = std::chrono::steady_clock::now();
  if (checked == std::chrono::steady_clock::time_point{} || now - checked >= SenderCheck::kSessionRecheck) {
    platform::ActiveSession::Session session;
    user = platform::ActiveSession::Find(session) ? session.uid : static_cast<uid_t>(-1);
    checked = now;
  }
  return user;
}

}  // namespace

bool SenderCheck::IsTrustedSender(uid_t sender) {
  if (!platform::DesktopUser::IsTrusted(sender)) {
    return false;
  }
  return sender == 0 || !g_activeSessionOnly || UserAtTheScreen() == sender;
}

void SenderCheck::ServeActiveSessionOnly() { g_activeSessionOnly = true; }

bool SenderCheck::IsNewUserAtTheScreen(uid_t sender) {
  return g_activeSessionOnly && sender != 0 && sender != platform::DesktopUser::Id() && UserAtTheScreen() == sender;
}
