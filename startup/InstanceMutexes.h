#pragma once

#include "platform/mutex/NamedMutex.h"

// The two single-instance mutexes of the main program: "Corvane" for the user's session and
// "Global\Corvane" for the machine. The program creates them from a static initialiser, before
// main runs, and never closes them; the process's end releases them. Main thread only.
class InstanceMutexes {
 public:
  static constexpr int kErrorAccessDenied = 5;
  static constexpr int kErrorAlreadyExists = 183;

  // Creates the session mutex, then, unless another instance holds it, the global one.
  static void Create();

  // The Windows error code after each creation: 0, 5 or 183 (0 also when it was not attempted).
  static int LocalStatus();
  static int GlobalStatus();

 private:
  static int StatusOf(platform::NamedMutex& mutex, const char* name);
};
