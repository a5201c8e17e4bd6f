#include "presenter/slideshow/SlideLibraryWorker.h"

#include <any>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "platform/log/Log.h"

SlideLibraryWorker::SlideLibraryWorker() : SlideLibraryWorker(Timing()) {}

SlideLibraryWorker::SlideLibraryWorker(Timing timing) : timing_(timing), queue_(kCapacity) {
  thread_.Start(&queue_, 1, [this](WorkerPoolTask& task) { Run(task); });
}

SlideLibraryWorker::~SlideLibraryWorker() { thread_.Stop(); }

std::uint64_t SlideLibraryWorker::NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SlideLibraryWorker::SetTimingForTesting(Timing timing) {
  std::lock_guard<std::mutex> lock(timingMutex_);
  timing_ = timing;
}

SlideLibraryWorker::Timing SlideLibraryWorker::CurrentTiming() {
  std::lock_guard<std::mutex> lock(timingMutex_);
  return timing_;
}

WorkerPoolTask SlideLibraryWorker::MakeTask(Call call, bool expires, Timing timing) {
  WorkerPoolTask task;
  task.done = std::make_shared<NotifyEvent>();
  task.deadline = expires ? NowMs() + static_cast<std::uint64_t>(timing.waitMs) : WorkerPoolTask::kNoDeadline;
  // The call keeps only a weak hold on the event, so the event's use count tells the worker
  // whether a waiter still wants the result.
  std::weak_ptr<NotifyEvent> result = task.done;
  task.work = [call = std::move(call), result, timing] {
    int code = call();
    for (int retry = 0; code == kFailed && retry < timing.retries; ++retry) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timing.retryPauseMs));
      code = call();
    }
    if (auto event = result.lock()) event->SetData(code);
  };
  return task;
}

int SlideLibraryWorker::WaitExecute(Call call, bool expires) {
  const Timing timing = CurrentTiming();
  WorkerPoolTask task = MakeTask(std::move(call), expires, timing);
  std::shared_ptr<NotifyEvent> done = task.done;
  if (!queue_.Push(std::move(task))) return kFailed;
  if (!done->Wait(timing.waitMs)) {
    CLOG(WARNING) << " >> Timeout";
    return kFailed;
  }
  std::any data = done->GetData();
  if (const int* code = std::any_cast<int>(&data)) return *code;
  CLOG(WARNING) << " >> bad_any_cast ";
  return kFailed;
}

void SlideLibraryWorker::PostExecute(Call call, bool expires) {
  queue_.Push(MakeTask(std::move(call), expires, CurrentTiming()));
}

void SlideLibraryWorker::Run(WorkerPoolTask& task) {
  // At the deadline's millisecond already: a waiter that has given up has done so at or after it,
  // so a task whose answer was given as failed never runs afterwards.
  if (task.deadline != WorkerPoolTask::kNoDeadline && NowMs() >= task.deadline) {
    CLOG(INFO) << "task past its deadline dropped unrun";
    return;
  }
  task.work();
  // The task holds one reference; a second one is the waiter's.
  if (task.done.use_count() > 1) task.done->Notify();
}
