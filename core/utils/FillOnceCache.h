#pragma once

#include <mutex>

// A cached value that is computed on first use and kept; while the computation gives an empty
// value, the next use tries again. Safe from any thread; two first uses never fill it at once.
// Meant for a function's static: the value is never destroyed, since the phone link's workers
// may still ask for it while the process's statics are destroyed at exit.
template <class T>
class FillOnceCache {
 public:
  FillOnceCache() = default;
  FillOnceCache(const FillOnceCache&) = delete;
  FillOnceCache& operator=(const FillOnceCache&) = delete;

  template <class Fill>
  T Get(Fill fill) {
    std::lock_guard<std::mutex> lock(state_.mutex);
    if (state_.value.empty()) {
      state_.value = fill();
    }
    return state_.value;
  }

 private:
  struct State {
    std::mutex mutex;
    T value;
  };

  // A reference keeps the cache trivially destructible: exit registers nothing to destroy it.
  State& state_ = *new State();
};
