#pragma once

#include <boost/asio/io_context.hpp>

namespace platform {

// The process's default timer queue: a few shared threads that run the completion handlers of
// timers created on Context(). Made on first use and kept until the process ends, as the system's
// timer-queue threads are. Callable from any thread.
class TimerQueue {
 public:
  static TimerQueue& Default();

  boost::asio::io_context& Context() { return context_; }

 private:
  TimerQueue();

  boost::asio::io_context context_;
};

}  // namespace platform
