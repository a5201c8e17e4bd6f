#pragma once

#include <chrono>
#include <functional>

// Work that must run on the GUI thread, for a caller on a worker that serves the phone and has to
// answer it even while the GUI thread is busy: the caller waits only so long for the GUI thread to
// begin. Work not begun by then never runs, so nothing the caller handed over (references into
// its stack) is used after it gave up; work that has begun is waited for to its end. Any thread.
class GuiThreadCall {
 public:
  // Far beyond what the GUI thread takes to get to a queued call while it keeps up; well inside
  // what a phone waits for an answer before it takes the PC for gone.
  static constexpr std::chrono::milliseconds kLimit{5000};

  // Runs `work` on the GUI thread (at once when called there) and returns true once it has run;
  // false, with a log line naming `what`, when the GUI thread had not begun it within `limit` or
  // there is no application.
  static bool Run(const char* what, const std::function<void()>& work, std::chrono::milliseconds limit = kLimit);
};
