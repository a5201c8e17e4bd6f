#pragma once

namespace platform {

// Tells when logind's record of which session is in front at a seat changes (a log-in, a log-out,
// a switch of user): a descriptor to wait on, readable after a change. What changed is asked of
// ActiveSession. Owned and used by one thread.
class SessionMonitor {
 public:
  SessionMonitor();
  ~SessionMonitor();
  SessionMonitor(const SessionMonitor&) = delete;
  SessionMonitor& operator=(const SessionMonitor&) = delete;

  // The descriptor to poll for input; -1 when logind's state cannot be watched (no logind).
  int Fd() const;
  // Takes the pending notices, so that the descriptor waits for the next change.
  void Flush();

 private:
  struct Monitor;
  Monitor* monitor_ = nullptr;
};

}  // namespace platform
