#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/automation/Variant.h"

namespace platform::automation {

class ConnectionPointContainer;

enum class InvokeKind { kGet, kPut, kCall };

// An automation object reached by dispatch id. Invoke raises AutomationError on failure.
// Objects are shared: holding a pointer is holding a reference.
class Dispatch {
 public:
  virtual ~Dispatch() = default;

  virtual Variant Invoke(int32_t dispid, InvokeKind kind, const std::vector<Variant>& args) = 0;

  // The object's connection-point container; an error status when it has none.
  virtual int32_t QueryConnectionPointContainer(std::shared_ptr<ConnectionPointContainer>* out);
};

}  // namespace platform::automation
