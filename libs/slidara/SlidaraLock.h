#pragma once

#include <mutex>

// The process-wide lock every export holds from entry to return. Recursive, because exports call
// other exports.
class SlidaraLock {
 public:
  static std::recursive_mutex& Global();
};
