#pragma once

#include <cstdint>

#include "platform/automation/Variant.h"

namespace platform::automation {

// One outgoing event interface of an object: sinks subscribe with Advise and leave with Unadvise.
// Both may be called from any thread; they return status codes and never raise.
class ConnectionPoint {
 public:
  virtual ~ConnectionPoint() = default;

  virtual int32_t Advise(DispatchPtr sink, uint32_t* cookie) = 0;
  virtual int32_t Unadvise(uint32_t cookie) = 0;
};

}  // namespace platform::automation
