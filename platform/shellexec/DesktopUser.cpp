#include "platform/shellexec/DesktopUser.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform {
namespace {

// A decimal user id that is not the "no user" value (uid_t)-1; false for anything else.
bool ParseUid(const char* text, uid_t& uid) {
  if (text == nullptr || *text == '\0') {
    return false;
  }
  unsigned long long value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') {
      return false;
    }
    value = value * 10 + static_cast<unsigned>(*c - '0');
    if (value >= std::numeric_limits<uid_t>::max()) {
      return false;
    }
  }
  uid = static_cast<uid_t>(value);
  return true;
}

constexpr long long kNobodyServed = -1;
std::atomic<long long> g_served{kNobodyServed};

}  // namespace

uid_t DesktopUser::Id() {
  const uid_t self = ::geteuid();
  if (self != 0) {
    return self;
  }
  const long long served = g_served;
  if (served != kNobodyServed) {
    return static_cast<uid_t>(served);
  }
  for (const char* variable : {"PKEXEC_UID", "SUDO_UID"}) {
    uid_t asking = 0;
    if (ParseUid(std::getenv(variable), asking)) {
      return asking;
    }
  }
  return self;
}

std::string DesktopUser::RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    return runtime;
  }
  return "/run/user/" + std::to_string(Id());
}

void DesktopUser::Serve(uid_t uid) { g_served = static_cast<long long>(uid); }

bool DesktopUser::IsTrusted(uid_t uid) { return uid == 0 || uid == Id(); }

}  // namespace platform
