#pragma once

#include <boost/circular_buffer.hpp>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>

// A bounded first-in, first-out queue between producer and consumer threads: a full queue makes
// the producer wait (nothing queued is ever overwritten), an empty one the consumer that asks to;
// neither wait has a time-out, Stop ends them. Storage grows only while items wait. Items own what
// they hold: one that is dropped (a refused push, Clear) is freed. Any thread; all state is
// guarded by the queue's mutex.
template <class T>
class BlockingQueue {
 public:
  explicit BlockingQueue(std::size_t capacity) : capacity_(capacity), items_(Capacity()) {}

  BlockingQueue(const BlockingQueue&) = delete;
  BlockingQueue& operator=(const BlockingQueue&) = delete;

  // Appends the item, waiting while the queue is full. False (and the item is dropped) once the
  // queue has been stopped.
  bool Push(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopped_ || !items_.full(); });
    if (stopped_) {
      return false;
    }
    items_.push_back(std::move(item));
    changed_.notify_all();
    return true;
  }

  // Moves the oldest item into `out`; with `wait` blocks while the queue is empty. False when
  // nothing was taken (stopped, or empty without waiting).
  bool Pop(T& out, bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_ && items_.empty() && wait) {
      changed_.wait(lock);
    }
    if (stopped_ || items_.empty()) {
      return false;
    }
    out = std::move(items_.front());
    items_.pop_front();
    // Producers and consumers share one condition variable: wake them all, so that a waiting
    // producer is never left behind a woken consumer.
    changed_.notify_all();
    return true;
  }

  // Wakes every waiter; from then on, until Clear, Push drops and Pop returns false.
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

  // Drops every queued item, freeing it outside the lock, and lifts a stop.
  void Clear() {
    Items dropped(Capacity());
    {
      std::lock_guard<std::mutex> lock(mutex_);
      dropped.swap(items_);
      stopped_ = false;
      changed_.notify_all();
    }
  }

  std::size_t Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
  }

 private:
  using Items = boost::circular_buffer_space_optimized<T>;

  typename Items::capacity_type Capacity() const { return typename Items::capacity_type(capacity_, 0); }

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Items items_;
  bool stopped_ = false;
};
