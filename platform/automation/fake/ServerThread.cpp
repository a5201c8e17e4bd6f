#include "platform/automation/fake/ServerThread.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/HResult.h"

namespace platform::automation {

ServerThread::ServerThread() : thread_([this] { Run(); }) {}

ServerThread::~ServerThread() { Stop(); }

Variant ServerThread::Call(const std::function<Variant()>& task) {
  if (!running_) throw AutomationError::Stale();
  if (rejecting_) throw AutomationError::Com(hresult::kRetryLater);
  if (std::this_thread::get_id() == thread_.get_id()) return task();
  std::future<Outcome> result;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) throw AutomationError::Stale();
    jobs_.push_back(Job{task, {}});
    result = jobs_.back().result.get_future();
  }
  wake_.notify_one();
  Outcome outcome = result.get();
  if (outcome.error) throw *outcome.error;
  return outcome.value;
}

ServerThread::Outcome ServerThread::Execute(const std::function<Variant()>& task) {
  try {
    return Outcome{task(), std::nullopt};
  } catch (const AutomationError& error) {
    return Outcome{Variant(), error};
  } catch (const std::exception&) {
    // The server's own fault reaches the client as a failed call, as across a process boundary.
    return Outcome{Variant(), AutomationError::Com(hresult::kFail)};
  }
}

void ServerThread::Stop() {
  std::deque<Job> abandoned;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    abandoned.swap(jobs_);
  }
  wake_.notify_all();
  for (Job& job : abandoned) job.result.set_value(Outcome{Variant(), AutomationError::Stale()});
  if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

void ServerThread::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return !running_ || !jobs_.empty(); });
      if (!running_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      if (long long hang = hangMs_.exchange(0); hang > 0) {
        wake_.wait_for(lock, std::chrono::milliseconds(hang), [this] { return !running_; });
        if (!running_) {
          job.result.set_value(Outcome{Variant(), AutomationError::Stale()});
          return;
        }
      }
    }
    job.result.set_value(Execute(job.task));
  }
}

}  // namespace platform::automation
