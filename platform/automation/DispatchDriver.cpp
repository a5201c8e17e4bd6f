#include "platform/automation/DispatchDriver.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/HResult.h"

namespace platform::automation {

const DispatchPtr& DispatchDriver::Checked() const {
  if (!object_) throw AutomationError::Com(hresult::kPointer);
  return object_;
}

Variant DispatchDriver::Get(int32_t dispid) const {
  return Checked()->Invoke(dispid, InvokeKind::kGet, {});
}

void DispatchDriver::Put(int32_t dispid, Variant value) const {
  Checked()->Invoke(dispid, InvokeKind::kPut, {std::move(value)});
}

Variant DispatchDriver::Call(int32_t dispid, const std::vector<Variant>& args) const {
  return Checked()->Invoke(dispid, InvokeKind::kCall, args);
}

DispatchDriver DispatchDriver::GetObject(int32_t dispid) const {
  return DispatchDriver(Get(dispid).ToObject());
}

DispatchDriver DispatchDriver::CallForObject(int32_t dispid, const std::vector<Variant>& args) const {
  return DispatchDriver(Call(dispid, args).ToObject());
}

}  // namespace platform::automation
