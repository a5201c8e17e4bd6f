#include "libs/socket/ClientThreadGroup.h"

#include <atomic>
#include <mutex>

namespace SocketNamespace {

ThreadGroupImpl& GetClientThreadGroup() {
  static std::atomic<ThreadGroupImpl*> group{nullptr};
  static std::mutex lock;
  ThreadGroupImpl* current = group.load(std::memory_order_acquire);
  if (!current) {
    std::lock_guard<std::mutex> guard(lock);
    current = group.load(std::memory_order_relaxed);
    if (!current) {
      // Never destroyed: clients may still be torn down while the process exits.
      current = new ThreadGroupImpl();
      group.store(current, std::memory_order_release);
    }
  }
  current->Start();
  return *current;
}

}  // namespace SocketNamespace
