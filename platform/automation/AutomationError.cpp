#include "platform/automation/AutomationError.h"

#include "platform/automation/HResult.h"

namespace platform::automation {

AutomationError::AutomationError(Kind kind, int32_t code, std::u16string description)
    : std::runtime_error("automation call failed"),
      kind_(kind),
      code_(code),
      description_(std::move(description)) {}

AutomationError AutomationError::DispatchFault(int32_t scode, std::u16string description) {
  return AutomationError(Kind::kDispatch, scode, std::move(description));
}

AutomationError AutomationError::Com(int32_t hresult) {
  return AutomationError(Kind::kCom, hresult, u"");
}

AutomationError AutomationError::Stale() {
  return AutomationError(Kind::kStale, hresult::kDisconnected, u"");
}

}  // namespace platform::automation
