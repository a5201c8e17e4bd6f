#pragma once

#include <boost/lockfree/queue.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

class ServiceCommandPacket;

// The commands between the receiving loop and the command thread: a lock-free queue over a fixed
// pool, so that at most kCapacity packets wait; a push beyond that is refused. One thread pushes
// (the receiving loop), one pops (the command thread); Wake may come from any thread. The
// consumer sleeps until a push or a wake instead of polling, and takes packets in arrival order.
class CommandQueue {
 public:
  static constexpr std::size_t kCapacity = 1000;

  CommandQueue();
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;
  // Packets still waiting are dropped.
  ~CommandQueue();

  // Takes the packet; false (the packet stays with the caller) when kCapacity packets wait.
  bool Push(std::unique_ptr<ServiceCommandPacket>& packet);
  // The oldest packet; null when none came within `wait` or a Wake came first.
  std::unique_ptr<ServiceCommandPacket> Pop(std::chrono::milliseconds wait);
  // Ends a Pop that is waiting, as for shut-down.
  void Wake();

 private:
  // The pool holds kCapacity + 1 nodes: the queue keeps one as its dummy.
  boost::lockfree::queue<ServiceCommandPacket*, boost::lockfree::fixed_sized<true>> queue_{kCapacity};
  std::mutex mutex_;
  std::condition_variable signal_;
  bool signalled_ = false;
};
