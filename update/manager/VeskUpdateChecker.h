#pragma once

#include <memory>

// One update check at a time on a thread of its own, for the update dialog, and its result. Owned
// by the dialog on the GUI thread; the check thread shares only the Impl, so the checker may be
// destroyed while a check still runs.
class VeskUpdateChecker {
 public:
  VeskUpdateChecker();
  ~VeskUpdateChecker();
  VeskUpdateChecker(const VeskUpdateChecker&) = delete;
  VeskUpdateChecker& operator=(const VeskUpdateChecker&) = delete;

  // Starts a check unless one runs or an update is already known.
  void StartCheck();
  // 0 while a check runs, else the last result: 1 an update is available, 2 none, 3 the check
  // failed (no update service, no answer from it, or the service's package could not be recorded).
  int GetResult() const;

 private:
  class Impl;
  std::shared_ptr<Impl> impl_;
};
