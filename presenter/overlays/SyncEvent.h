#pragma once

#include <condition_variable>
#include <mutex>

// A one-shot hand-shake between two threads: one calls Set once, the other Wait once, in either
// order. A Set before the Wait lets the Wait return at once.
class SyncEvent {
 public:
  void Set();
  // Blocks until Set was called; a wait that had to block clears the signal before it returns.
  void Wait();

 private:
  std::mutex lock_;
  std::condition_variable condition_;
  bool signalled_ = false;
};
