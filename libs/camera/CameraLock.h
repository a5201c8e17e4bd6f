#pragma once

#include <mutex>

// The process-wide lock every export holds from entry to return: the main program calls from its
// GUI thread and its calibration worker at once. Recursive, because exports call other exports.
// Stream callbacks never run under it.
class CameraLock {
 public:
  static std::recursive_mutex& Global();
};
