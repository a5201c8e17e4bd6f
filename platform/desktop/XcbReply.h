#pragma once

#include <cstdlib>
#include <memory>

namespace platform::desktop {

// An XCB reply, freed when it goes; null where the request failed.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
XcbReply<Reply> TakeReply(Reply* reply) {
  return XcbReply<Reply>(reply, &std::free);
}

}  // namespace platform::desktop
