#include "core/thread/TimerQueueTimer.h"

#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "platform/log/Log.h"
#include "platform/timerqueue/TimerQueue.h"

struct TimerQueueTimer::State : std::enable_shared_from_this<State> {
  State(std::int64_t intervalMicroseconds, Callback cb, bool shot)
      : interval(intervalMicroseconds / 1000),
        singleShot(shot),
        callback(std::move(cb)),
        timer(platform::TimerQueue::Default().Context()) {}

  bool Start();
  void Stop();
  void StopAndWait();
  // Caller holds the mutex.
  void WaitForExpiry();
  void Expired(std::uint64_t armedGeneration, const boost::system::error_code& error);

  std::atomic<bool> started{false};
  const std::chrono::milliseconds interval;
  const bool singleShot;
  Callback callback;

  std::mutex mutex;
  std::condition_variable idle;
  boost::asio::steady_timer timer;
  // Bumped by every start and stop, so an expiry of an earlier run does nothing.
  std::uint64_t generation = 0;
  int runningCallbacks = 0;
};

bool TimerQueueTimer::State::Start() {
  if (started.exchange(true)) {
    return false;
  }
  try {
    std::lock_guard<std::mutex> lock(mutex);
    ++generation;
    timer.expires_after(interval);
    WaitForExpiry();
    return true;
  } catch (const std::exception& e) {
    CLOG(ERROR) << "timer creation failed: " << e.what();
    started = false;  // a timer that never ran can be started again
    return false;
  }
}

void TimerQueueTimer::State::WaitForExpiry() {
  timer.async_wait([self = shared_from_this(), armedGeneration = generation](
                       const boost::system::error_code& error) {
    self->Expired(armedGeneration, error);
  });
}

void TimerQueueTimer::State::Stop() {
  if (!started.exchange(false)) {
    return;
  }
  std::lock_guard<std::mutex> lock(mutex);
  ++generation;
  timer.cancel();
}

void TimerQueueTimer::State::StopAndWait() {
  started = false;
  std::unique_lock<std::mutex> lock(mutex);
  ++generation;
  timer.cancel();
  // Also after Stop or a single-shot expiry: the callback may still be running.
  idle.wait(lock, [this] { return runningCallbacks == 0; });
  callback = nullptr;
}

void TimerQueueTimer::State::Expired(std::uint64_t armedGeneration,
                                     const boost::system::error_code& error) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (error || armedGeneration != generation) {
      return;
    }
    if (singleShot) {
      started = false;
    } else if (interval.count() > 0) {
      timer.expires_at(timer.expiry() + interval);
      WaitForExpiry();
    }
    ++runningCallbacks;
  }
  struct Done {
    State* state;
    ~Done() {
      std::lock_guard<std::mutex> lock(state->mutex);
      --state->runningCallbacks;
      state->idle.notify_all();
    }
  } done{this};
  if (callback) {
    callback();
  }
}

TimerQueueTimer::TimerQueueTimer(std::int64_t intervalMicroseconds, Callback callback,
                                 bool singleShot)
    : state_(std::make_shared<State>(intervalMicroseconds, std::move(callback), singleShot)) {}

TimerQueueTimer::~TimerQueueTimer() { state_->StopAndWait(); }

bool TimerQueueTimer::Start() { return state_->Start(); }

void TimerQueueTimer::Stop() { state_->Stop(); }
