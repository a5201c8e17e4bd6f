#pragma once

#include <string>

// The machine's global configuration of the product: "corvane/config.ini" beside the executable,
// section "GENERAL". Read on every call, so a changed file takes effect at once.
class GlobalConfig {
 public:
  static std::string Path();
  // The value of `key`, or `fallback` when the file or the key is missing.
  static std::string Read(const std::string& key, const std::string& fallback);

  // Lets a test use a file of its own instead of the one beside the test program, which all test
  // programs share; empty restores it.
  static void SetPathForTesting(const std::string& path);
};
