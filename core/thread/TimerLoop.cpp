#include "core/thread/TimerLoop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <exception>

#include "platform/log/Log.h"

struct TimerLoop::Impl {
  std::unique_ptr<boost::asio::io_context> context;
  std::map<std::uint64_t, std::unique_ptr<boost::asio::steady_timer>> timers;
};

TimerLoop::TimerLoop(std::chrono::milliseconds second) : second_(second), impl_(std::make_unique<Impl>()) {}

TimerLoop::~TimerLoop() { Stop(); }

void TimerLoop::Start() {
  std::lock_guard<std::mutex> lock(startStopMutex_);
  if (running_) {
    return;
  }
  {
    std::lock_guard<std::mutex> tableLock(tableMutex_);
    impl_->context = std::make_unique<boost::asio::io_context>(1);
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
    impl_->context->stop();
  }
  Thread::Stop();
  std::lock_guard<std::mutex> tableLock(tableMutex_);
  table_.clear();
  impl_->timers.clear();  // the loop thread has ended, so the timers are free to go before their context
  impl_->context.reset();
}

void TimerLoop::Run() {
  boost::asio::io_context* context = nullptr;
  {
    std::lock_guard<std::mutex> lock(tableMutex_);
    context = impl_->context.get();
  }
  auto work = boost::asio::make_work_guard(*context);
  context->run();
}

std::uint64_t TimerLoop::AddTimer(TimerCallback callback, int userValue, int delaySeconds) {
  if (!running_) {
    return 0;
  }
  std::lock_guard<std::mutex> lock(tableMutex_);
  if (!impl_->context || impl_->context->stopped()) {
    return 0;
  }
  std::uint32_t counter = 0;
  do {
    counter = ++idCounter_;
  } while (counter == 0);
  const std::uint64_t timerId = counter;
  table_[timerId] = Entry{std::move(callback), userValue, delaySeconds, false};
  boost::asio::post(*impl_->context, [this, timerId] { Arm(timerId); });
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
  if (armed && impl_->context) {
    // The system timer belongs to the loop thread; dropping it there cancels it.
    boost::asio::post(*impl_->context, [this, timerId] { impl_->timers.erase(timerId); });
  }
}

void TimerLoop::Arm(std::uint64_t timerId) {
  std::lock_guard<std::mutex> lock(tableMutex_);
  const auto it = table_.find(timerId);
  if (it == table_.end()) {
    return;  // removed before it was armed
  }
  auto timer = std::make_unique<boost::asio::steady_timer>(
      *impl_->context, second_ * it->second.delaySeconds);
  timer->async_wait([this, timerId](const boost::system::error_code& error) {
    if (!error) {
      Fire(timerId);
    }
  });
  impl_->timers[timerId] = std::move(timer);
  it->second.armed = true;
}

void TimerLoop::Fire(std::uint64_t timerId) {
  impl_->timers.erase(timerId);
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
