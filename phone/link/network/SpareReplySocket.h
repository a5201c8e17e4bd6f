#pragma once

#include <functional>
#include <mutex>

#include "core/net/Ipv4Address.h"

// One socket for the next message to the phone, opened and bound ahead, after a message has gone:
// the next message then connects at once, without first opening and binding a socket of its own
// (on this machine's own addresses, a tenth of a command's round trip). Any thread.
class SpareReplySocket {
 public:
  // Opens a socket bound to the local address; -1 when it cannot.
  using Opener = std::function<int(Ipv4Address local)>;

  SpareReplySocket() = default;
  ~SpareReplySocket();

  SpareReplySocket(const SpareReplySocket&) = delete;
  SpareReplySocket& operator=(const SpareReplySocket&) = delete;

  // The kept socket when it is bound to `local`, which the caller then owns; -1 otherwise.
  int Take(Ipv4Address local);
  // Keeps a socket bound to `local`, opened by `open`, unless one is kept already; a socket kept
  // for another address is closed.
  void Refill(Ipv4Address local, const Opener& open);

 private:
  std::mutex mutex_;
  int fd_ = -1;
  Ipv4Address local_;
};
