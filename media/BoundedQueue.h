#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

// A first-in first-out queue of at most `capacity` items between threads. A full queue blocks
// its pushers and an empty one its poppers, without a time-out, until Abort wakes them all.
// Items own what they hold: dropping one (refused push, Clear) frees it.
template <class T>
class BoundedQueue {
 public:
  explicit BoundedQueue(size_t capacity) : capacity_(capacity) {}
  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  // Waits for a free place; false (and the item dropped) once the queue is aborted.
  bool Push(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    freePlace_.wait(lock, [this] { return aborted_ || items_.size() < capacity_; });
    if (aborted_) {
      return false;
    }
    items_.push_back(std::move(item));
    itemReady_.notify_one();
    return true;
  }

  // Waits for an item; nothing once the queue is aborted.
  std::optional<T> Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    itemReady_.wait(lock, [this] { return aborted_ || !items_.empty(); });
    if (aborted_) {
      return std::nullopt;
    }
    std::optional<T> item(std::move(items_.front()));
    items_.pop_front();
    freePlace_.notify_one();
    return item;
  }

  // Every waiting and later Push and Pop returns at once, until Clear.
  void Abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    aborted_ = true;
    freePlace_.notify_all();
    itemReady_.notify_all();
  }

  // Drops every item and lifts an abort.
  void Clear() {
    std::deque<T> dropped;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      dropped.swap(items_);
      aborted_ = false;
      freePlace_.notify_all();
    }
  }

  size_t Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
  }

 private:
  const size_t capacity_;
  std::mutex mutex_;
  std::condition_variable freePlace_;
  std::condition_variable itemReady_;
  std::deque<T> items_;
  bool aborted_ = false;
};
