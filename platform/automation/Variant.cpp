#include "platform/automation/Variant.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/HResult.h"

namespace platform::automation {

int32_t Variant::ToInt() const {
  if (auto* i = std::get_if<int32_t>(&value_)) return *i;
  if (auto* f = std::get_if<float>(&value_)) return static_cast<int32_t>(*f);
  throw AutomationError::Com(hresult::kTypeMismatch);
}

float Variant::ToFloat() const {
  if (auto* f = std::get_if<float>(&value_)) return *f;
  if (auto* i = std::get_if<int32_t>(&value_)) return static_cast<float>(*i);
  throw AutomationError::Com(hresult::kTypeMismatch);
}

const std::u16string& Variant::ToText() const {
  if (auto* t = std::get_if<std::u16string>(&value_)) return *t;
  throw AutomationError::Com(hresult::kTypeMismatch);
}

DispatchPtr Variant::ToObject() const {
  if (auto* o = std::get_if<DispatchPtr>(&value_)) return *o;
  throw AutomationError::Com(hresult::kTypeMismatch);
}

const Variant::Array& Variant::ToArray() const {
  if (auto* a = std::get_if<Array>(&value_)) return *a;
  throw AutomationError::Com(hresult::kTypeMismatch);
}

}  // namespace platform::automation
