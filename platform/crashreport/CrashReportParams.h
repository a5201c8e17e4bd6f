#pragma once

#include <cstddef>
#include <cstdint>

// The block of parameters a program hands to the crash-report library: three zero-terminated
// UTF-16 texts of at most 63 characters, then room the library keeps for itself.
struct CrashReportParams {
  static constexpr std::size_t kTextSize = 64;

  char16_t appKey[kTextSize];
  char16_t appVersion[kTextSize];
  char16_t deviceId[kTextSize];
  uint8_t reserved[520];
};

static_assert(sizeof(CrashReportParams) == 904, "the parameter block is 904 bytes");
