#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "core/thread/BlockingQueue.h"

// The threads that drain a BlockingQueue (or another queue with the same waiting Pop and Stop),
// handing each item to the sink in the order the queue gives them out. Started and stopped by its
// owner's thread; the sink runs on the worker threads without any lock held.
template <class T, class Queue = BlockingQueue<T>>
class QueueWorkers {
 public:
  using Sink = std::function<void(T& item)>;

  QueueWorkers() = default;
  ~QueueWorkers() { Stop(); }
  QueueWorkers(const QueueWorkers&) = delete;
  QueueWorkers& operator=(const QueueWorkers&) = delete;

  void Start(Queue* queue, int threadCount, Sink sink) {
    queue_ = queue;
    sink_ = std::move(sink);
    for (int i = 0; i < threadCount; ++i) {
      threads_.emplace_back([this] { Run(); });
    }
  }

  // Stops the queue and joins the workers; items still waiting are dropped.
  void Stop() {
    if (queue_ != nullptr) {
      queue_->Stop();
    }
    for (std::thread& thread : threads_) {
      thread.join();
    }
    threads_.clear();
  }

 private:
  void Run() {
    T item;
    // A waiting pop comes back empty only when the queue was stopped.
    while (queue_->Pop(item, true)) {
      sink_(item);
      item = T();
    }
  }

  Queue* queue_ = nullptr;
  Sink sink_;
  std::vector<std::thread> threads_;
};
