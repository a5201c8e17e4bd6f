#pragma once

#include <mutex>

// The listening socket of one accepting thread, shared with the calls that stop it. A stop only
// shuts the socket down (which wakes a blocked accept); the accepting thread closes it. Both run
// under one lock, so a stop never touches a descriptor that was closed and reused. Any thread.
class ListenerSlot {
 public:
  void Set(int socket);
  // Shuts the stored socket down and forgets it; false when none was stored.
  bool Stop();
  // The accepting thread's end: forgets the socket when it is still stored, and closes it.
  void Release(int socket);
  bool Holds(int socket);

 private:
  std::mutex mutex_;
  int socket_ = -1;
};
