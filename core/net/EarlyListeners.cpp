#include "core/net/EarlyListeners.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/net/ListeningSocket.h"

namespace {

std::mutex mutex;
// The sockets not yet taken, by port; all on the IPv4 wildcard address.
std::map<uint16_t, int>& Kept() {
  static auto* kept = new std::map<uint16_t, int>();
  return *kept;
}

}  // namespace

bool EarlyListeners::Open(uint16_t port) {
  uint16_t bound = port;
  std::string error;
  const int listener = platform::ListeningSocket::Open(INADDR_ANY, bound, SOMAXCONN, error);
  if (listener < 0) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex);
  Kept()[port] = listener;
  return true;
}

int EarlyListeners::Take(uint16_t port) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto kept = Kept().find(port);
  if (kept == Kept().end()) {
    return -1;
  }
  const int listener = kept->second;
  Kept().erase(kept);
  return listener;
}
