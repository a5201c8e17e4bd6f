#include "platform/timerqueue/TimerQueue.h"

#include <boost/asio/executor_work_guard.hpp>

#include <thread>

#include "platform/log/Log.h"

namespace platform {

namespace {

// Two threads, so a callback that runs long does not hold back every other timer of the process.
constexpr int kTimerThreads = 2;

}  // namespace

TimerQueue& TimerQueue::Default() {
  static TimerQueue* queue = new TimerQueue();  // never destroyed: its threads run until exit
  return *queue;
}

TimerQueue::TimerQueue() {
  for (int i = 0; i < kTimerThreads; ++i) {
    std::thread([this] {
      auto work = boost::asio::make_work_guard(context_);
      for (;;) {
        try {
          context_.run();
          return;
        } catch (const std::exception& e) {
          CLOG(ERROR) << "timer callback threw: " << e.what();
        }
      }
    }).detach();
  }
}

}  // namespace platform
