#include "core/thread/TimerLoop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <chrono>
#include <exception>

#include "platform/log/Log.h"

TimerLoop::~TimerLoop() { Stop(); }

void TimerLoop::Start() {
  std::lock_guard<std::mutex> lock(startStopMutex_);
  if (running_) {
    return;
  }
  {
    std::lock_guard<std::mutex> tableLock(tableMutex_);
    context_ = std::make_unique<boost::asio::io_context>(1);
  }
  Thread::Start();
}

void TimerLoop::Stop() {
  std::lock_guard<std::mutex> lock(startStopMutex_);
  if (!running_) {
    return;
  }
  idCounter_ = 0;
  {
    std::lock_guard<std::mutex> tableLock(tableMutex_);
    context_->stop();
  }
  Thread::Stop();
  std::lock_guard<std::mutex> tableLock(tableMutex_);
  table_.clear();
  timers_.clear();  // the loop thread has ended, so the timers are free to go before their context
  context_.reset();
}

void TimerLoop::Run() {
  boost::asio::io_context* context = nullptr;
  {
    std::lock_guard<std::mutex> lock(tableMutex_);
    context = context_.get();
  }
  auto work = boost::asio::make_work_guard(*context);
  context->run();
}

std::uint64_t TimerLoop::AddTimer(TimerCallback callback, int userValue, int delaySeconds) {
  if (!running_) {
    return 0;
  }
  std::lock_guard<std::mutex> lock(tableMutex_);
  if (!context_ || context_->stopped()) {
    return 0;
  }
  std::uint32_t counter = 0;
  do {
    counter = ++idCounter_;
  } while (counter == 0);
  const std::uint64_t timerId = counter;
  table_[timerId] = Entry{std::move(callback), userValue, delaySeconds, false};
  boost::asio::post(*context_, [this, timerId] { Arm(timerId); });
  return timerId;
}

void TimerLoop::RemoveTimer(std::uint64_t timerId) {
  if (!running_ || timerId == 0) {
    return;
  }
  std::lock_guard<std::mutex> lock(tableMutex_);
  const auto it = table_.find(timerId);
  if (it == table_.end()) {
    return;
  }
  const bool armed = it->second.armed;
  table_.erase(it);
  if (armed && context_) {
    // The system timer belongs to the loop thread; dropping it there cancels it.
    boost::asio::post(*context_, [this, timerId] { timers_.erase(timerId); });
  }
}

void TimerLoop::Arm(std::uint64_t timerId) {
  std::lock_guard<std::mutex> lock(tableMutex_);
  const auto it = table_.find(timerId);
  if (it == table_.end()) {
    return;  // removed before it was armed
  }
  auto timer = std::make_unique<boost::asio::steady_timer>(
      *context_, std::chrono::seconds(it->second.delaySeconds));
  timer->async_wait([this, timerId](const boost::system::error_code& error) {
    if (!error) {
      Fire(timerId);
    }
  });
  timers_[timerId] = std::move(timer);
  it->second.armed = true;
}

void TimerLoop::Fire(std::uint64_t timerId) {
  timers_.erase(timerId);
  TimerCallback callback;
  int userValue = 0;
  {
    std::lock_guard<std::mutex> lock(tableMutex_);
    const auto it = table_.find(timerId);
    if (it == table_.end()) {
      return;  // removed after its system timer had already expired
    }
    callback = std::move(it->second.callback);
    userValue = it->second.userValue;
    table_.erase(it);
  }
  if (!callback) {
    return;
  }
  try {
    callback(userValue);
  } catch (const std::exception& e) {
    CLOG(ERROR) << "timer " << timerId << " callback threw: " << e.what();
  }
}
