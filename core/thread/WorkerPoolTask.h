#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "core/notify/NotifyEvent.h"

// One task of the slide-show controller's worker pool. Moved into the pool's queue, never copied;
// the worker runs `work` and then notifies `done`.
struct WorkerPoolTask {
  // All bits set: the task has no deadline.
  static constexpr std::uint64_t kNoDeadline = std::numeric_limits<std::uint64_t>::max();

  WorkerPoolTask() = default;
  WorkerPoolTask(WorkerPoolTask&&) = default;
  WorkerPoolTask& operator=(WorkerPoolTask&&) = default;
  WorkerPoolTask(const WorkerPoolTask&) = delete;
  WorkerPoolTask& operator=(const WorkerPoolTask&) = delete;

  // Milliseconds on the steady clock (std::chrono::steady_clock since its epoch).
  std::uint64_t deadline = kNoDeadline;
  std::function<void()> work;
  std::shared_ptr<NotifyEvent> done;
};
