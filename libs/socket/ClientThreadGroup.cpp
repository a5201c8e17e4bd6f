#include "libs/socket/ClientThreadGroup.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace SocketNamespace {

namespace {

// Never destroyed: clients may still be torn down while the process exits.
std::atomic<ThreadGroupImpl*> group{nullptr};
std::atomic<bool> exited{false};

// Without the lock of the group's making: a stream thread that makes a client meanwhile is not kept
// from ending.
void StopAtExit() {
  exited = true;
  group.load(std::memory_order_acquire)->Stop();
}

}  // namespace

ThreadGroupImpl& GetClientThreadGroup() {
  static std::mutex lock;
  ThreadGroupImpl* current = group.load(std::memory_order_acquire);
  if (!current) {
    std::lock_guard<std::mutex> guard(lock);
    current = group.load(std::memory_order_relaxed);
    if (!current) {
      current = new ThreadGroupImpl();
      group.store(current, std::memory_order_release);
      // Registered after whatever the process set up before its first client (a log, say), so run
      // before that is torn down: no stream thread is still at work then.
      std::atexit(StopAtExit);
    }
  }
  if (!exited) {
    current->Start();
  }
  return *current;
}

}  // namespace SocketNamespace
