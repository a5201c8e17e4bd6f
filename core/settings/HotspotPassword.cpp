#include "core/settings/HotspotPassword.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/log/Log.h"

namespace {

constexpr size_t kPasswordLength = 8;
constexpr uint32_t kPasswordRange = 100000000;  // eight decimal digits

bool RandomWord(uint32_t& word) {
  for (;;) {
    const ssize_t got = ::getrandom(&word, sizeof(word), 0);
    if (got == static_cast<ssize_t>(sizeof(word))) {
      return true;
    }
    if (got < 0 && errno != EINTR) {
      CLOG(ERROR) << "no random bytes, errno " << errno;
      return false;
    }
  }
}

}  // namespace

std::string GenerateHotspotPassword() {
  // Rejecting the top end of the 32-bit range keeps every password equally likely.
  constexpr uint32_t kLimit = UINT32_MAX - (UINT32_MAX % kPasswordRange);
  uint32_t word = 0;
  do {
    if (!RandomWord(word)) {
      return std::string();
    }
  } while (word >= kLimit);
  char text[kPasswordLength + 1];
  std::snprintf(text, sizeof(text), "%08u", static_cast<unsigned>(word % kPasswordRange));
  return text;
}

std::string NormalizeHotspotPassword(const std::string& stored) {
  std::string password;
  std::copy_if(stored.begin(), stored.end(), std::back_inserter(password),
               [](char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r'; });
  if (password.size() < kPasswordLength) {
    password.insert(0, kPasswordLength - password.size(), '0');
  }
  return password;
}
