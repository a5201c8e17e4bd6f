#pragma once

#include <chrono>
#include <functional>
#include <string>

// Which applications have an update cycle running or just ended, process-wide, so that a request
// of an application does not start a second cycle for it. Guarded by a mutex of its own that is
// never held while a cycle runs. Any thread.
class AppDownloadTable {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // An application counts as busy this long after its last change.
  static constexpr std::chrono::milliseconds kBusyAfterChange{10000};

  // Replaces the entry of `appKey` with {now, downloading}; an empty key is ignored.
  static void SetAppDownloading(const std::string& appKey, bool downloading);
  // True for an empty key, for an entry changed less than kBusyAfterChange ago, and while its
  // cycle runs.
  static bool IsAppDownloading(const std::string& appKey);
  // The clock the table reads; an empty one restores steady_clock (tests move time with it).
  static void SetClock(Clock clock);
};
