#pragma once

#include <chrono>
#include <functional>

// Work that must run on the GUI thread, for a caller on another thread that waits for it. Work not
// begun when the caller stops waiting never runs, so nothing the caller handed over (references
// into its stack) is used after it gave up; work that has begun is waited for to its end. Any
// thread.
class GuiThreadCall {
 public:
  // Far beyond what the GUI thread takes to get to a queued call while it keeps up; well inside
  // what a phone waits for an answer before it takes the PC for gone.
  static constexpr std::chrono::milliseconds kLimit{5000};

  // For a caller that has to answer the phone even while the GUI thread is busy: runs `work` on the
  // GUI thread (at once when called there) and returns true once it has run; false, with a log line
  // naming `what`, when the GUI thread had not begun it within `limit` or there is no application.
  static bool Run(const char* what, const std::function<void()>& work, std::chrono::milliseconds limit = kLimit);
  // For work whose answer is worth waiting for however busy the GUI thread is: waits until it has
  // run, with a log line when that takes longer than kLimit. False, and the work never runs, when
  // the application's event loop ends first (or has ended), Close came first, or without an
  // application.
  static bool RunToEnd(const char* what, const std::function<void()>& work);
  // At the program's end, before the threads that may wait here are joined: what waits in
  // RunToEnd is given up, and RunToEnd refuses from now on, as after the event loop's end.
  static void Close();
};
