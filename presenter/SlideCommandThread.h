#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The slide-show processor's own thread for the phone's slide-show commands: they run there one at
// a time in the order they came, so that a presentation application that starts slowly or hangs
// holds back only the commands that wait for it, never the phone link's packet worker and the
// other features' commands behind it. Owned by the processor; Post from any thread.
class SlideCommandThread {
 public:
  using Command = std::function<void()>;

  // Commands that may wait; the phone's further ones are dropped until the application takes them.
  static constexpr std::size_t kCapacity = 32;

  SlideCommandThread();
  ~SlideCommandThread();
  SlideCommandThread(const SlideCommandThread&) = delete;
  SlideCommandThread& operator=(const SlideCommandThread&) = delete;

  // Queues the command without waiting; false, with the command dropped, when kCapacity wait.
  bool Post(Command command);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Command> commands_;
  bool stopping_ = false;
  std::thread thread_;
};
