#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class WorkItemBase;

// A fixed pool of threads running work items first in, first out; with several threads, items run
// concurrently. Create and Destroy are called by the owner's thread; InsertWorkItem from any thread.
class CWorkQueue {
 public:
  CWorkQueue() = default;
  // Owners call Destroy first; the destructor only makes sure no thread is left running.
  virtual ~CWorkQueue();
  CWorkQueue(const CWorkQueue&) = delete;
  CWorkQueue& operator=(const CWorkQueue&) = delete;

  // Starts `threadCount` threads; thread i hands `threadParameters[i]` (when given) to DoWork.
  // False, with every thread made so far ended, when a thread cannot be started.
  bool Create(int threadCount, void** threadParameters = nullptr);
  // The queue owns the item from now on; false (and the item deleted) after Destroy.
  bool InsertWorkItem(WorkItemBase* item);
  // Waits for every running item, deletes every queued one without running it.
  void Destroy();

 private:
  void Run(void* threadParameter);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::deque<std::unique_ptr<WorkItemBase>> items_;
};
