#include "platform/automation/Dispatch.h"

#include "platform/automation/HResult.h"

namespace platform::automation {

int32_t Dispatch::QueryConnectionPointContainer(std::shared_ptr<ConnectionPointContainer>* out) {
  out->reset();
  return hresult::kNoInterface;
}

}  // namespace platform::automation
