#pragma once

#include <mutex>

// A cached value that is computed on first use and kept; while the computation gives an empty
// value, the next use tries again. Safe from any thread; two first uses never fill it at once.
template <class T>
class FillOnceCache {
 public:
  template <class Fill>
  T Get(Fill fill) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value_.empty()) {
      value_ = fill();
    }
    return value_;
  }

 private:
  std::mutex mutex_;
  T value_;
};
