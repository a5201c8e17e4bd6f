#pragma once

#include <chrono>
#include <cstdint>

namespace SocketNamespace {

// The clock of the streams' last activity, which the keep-alive checks compare against.
inline int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace SocketNamespace
