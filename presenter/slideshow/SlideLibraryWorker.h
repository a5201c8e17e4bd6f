#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/thread/BlockingQueue.h"
#include "core/thread/QueueWorkers.h"
#include "core/thread/WorkerPoolTask.h"

// The slide-show control's one thread for calls into the presentation library: a bounded queue
// of tasks run in order, a task past its deadline dropped unrun, a call that reports -3 (the
// application was busy or failed) tried again a few times. A waiter that gives up gets -3; the
// call may still run later and its result is then dropped.
// Owned by the slide-show processor; WaitExecute and PostExecute from any thread.
class SlideLibraryWorker {
 public:
  using Call = std::function<int()>;

  struct Timing {
    long waitMs = 10000;      // how long a waiter waits, and the deadline of an expiring task
    long retryPauseMs = 500;  // pause before each new try of a call that gave -3
    int retries = 10;         // further tries after the first
  };

  static constexpr std::size_t kCapacity = 1000;
  static constexpr int kFailed = -3;

  SlideLibraryWorker();
  explicit SlideLibraryWorker(Timing timing);
  ~SlideLibraryWorker();
  SlideLibraryWorker(const SlideLibraryWorker&) = delete;
  SlideLibraryWorker& operator=(const SlideLibraryWorker&) = delete;

  // Queues the call (waiting for room in a full queue) and waits for its result; -3 when it did
  // not finish in time. `expires` gives the task a deadline: it is dropped unrun when the worker
  // reaches it later.
  int WaitExecute(Call call, bool expires);
  // Queues the call and returns at once; its result is dropped.
  void PostExecute(Call call, bool expires);

  // Milliseconds on the steady clock, the time base of deadlines.
  static std::uint64_t NowMs();
  // Tests shorten the waits and pauses of the calls queued from then on.
  void SetTimingForTesting(Timing timing);

 private:
  Timing CurrentTiming();
  WorkerPoolTask MakeTask(Call call, bool expires, Timing timing);
  void Run(WorkerPoolTask& task);

  std::mutex timingMutex_;
  Timing timing_;
  BlockingQueue<WorkerPoolTask> queue_;
  QueueWorkers<WorkerPoolTask> thread_;
};
