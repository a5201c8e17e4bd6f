#pragma once

#include <chrono>

// Whether this copy of the main program may run: not while another copy runs in this session
// (the session mutex), in another user's session (the global mutex), or while another process of
// this program's executable still lives after a few waits. Main thread, before the logger starts.
class SingleInstance {
 public:
  static constexpr int kAttempts = 4;
  static constexpr std::chrono::milliseconds kAttemptPause{2000};

  // Shows the multi-user message box where the copy must not run for another session's sake.
  static bool CheckSingleInstance();
  // Tests shorten the pause; the program keeps kAttemptPause.
  static void SetAttemptPauseForTesting(std::chrono::milliseconds pause);

 private:
  static void ShowMultiUserMessage();
  // How many processes run this program's own executable file, counting up to two.
  static int CountProcessesOfThisExecutable(bool& listed);
};
