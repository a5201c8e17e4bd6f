#pragma once

#include <string>

// The machine's global configuration of the product, section "GENERAL": "corvane/config.ini"
// beside the executable (in an installation a link to the administrator's /etc/corvane/config.ini)
// read over the defaults the package put beside it, "corvane/defaults.ini", so that an update
// brings new defaults without touching what the administrator set. Read on every call, so a
// changed file takes effect at once.
class GlobalConfig {
 public:
  static std::string Path();
  // The package's defaults beside Path().
  static std::string DefaultsPath();
  // The value of `key` in Path(), else in DefaultsPath(), else `fallback`.
  static std::string Read(const std::string& key, const std::string& fallback);

  // Lets a test use a file of its own instead of the one beside the test program, which all test
  // programs share (the defaults then beside it); empty restores it.
  static void SetPathForTesting(const std::string& path);
};
