#pragma once

#include <atomic>
#include <mutex>

// One process-wide instance of T, made with T's default constructor on first use and never
// destroyed. Safe from any thread: the first test is a lock-free acquire load, the second one
// is made under the lock.
template <class T>
class Singleton {
 public:
  static T* Instance() {
    T* instance = instance_.load(std::memory_order_acquire);
    if (instance != nullptr) {
      return instance;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    instance = instance_.load(std::memory_order_relaxed);
    if (instance == nullptr) {
      instance = new T();  // a throwing constructor frees the memory and leaves the pointer null
      instance_.store(instance, std::memory_order_release);
    }
    return instance;
  }

 private:
  static inline std::atomic<T*> instance_{nullptr};
  static inline std::mutex mutex_;
};
