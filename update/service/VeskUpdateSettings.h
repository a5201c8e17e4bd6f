#pragma once

#include <string>

// The update service's own settings in section [VeskUpdate] of "VeskUpdate.ini" in its base
// folder, read on every call. Any thread.
class VeskUpdateSettings {
 public:
  static constexpr int kDefaultRetryPauseSeconds = 10;

  // The update service's own application key, for its cloud queries and analytics.
  static std::string ServiceAppKey();
  // CloudURL: the https base of the cloud, without a trailing "/"; empty (with a log line) when
  // missing or not https.
  static std::string CloudUrl();
  // CloudCAFile: a CA bundle trusted besides the system's; empty when not set.
  static std::string CloudCaFile();
  // RetryPauseSeconds: the pause between download attempts, 0 to 3600; the default otherwise.
  static int RetryPauseSeconds();

 private:
  static std::string Read(const std::string& key);
};
