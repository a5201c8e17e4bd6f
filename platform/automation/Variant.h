#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform::automation {

class Dispatch;
using DispatchPtr = std::shared_ptr<Dispatch>;

// An automation value: empty, 32-bit integer, float, UTF-16 text, object or array of values.
// Reading it as another type coerces numbers and raises a type-mismatch error otherwise.
class Variant {
 public:
  using Array = std::vector<Variant>;

  Variant() = default;
  Variant(int32_t value) : value_(value) {}
  Variant(float value) : value_(value) {}
  Variant(std::u16string value) : value_(std::move(value)) {}
  Variant(DispatchPtr value) : value_(std::move(value)) {}
  Variant(Array value) : value_(std::move(value)) {}

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsArray() const { return std::holds_alternative<Array>(value_); }
  bool IsObject() const { return std::holds_alternative<DispatchPtr>(value_); }
  bool IsText() const { return std::holds_alternative<std::u16string>(value_); }
  bool IsFloat() const { return std::holds_alternative<float>(value_); }

  int32_t ToInt() const;
  float ToFloat() const;
  const std::u16string& ToText() const;
  DispatchPtr ToObject() const;
  const Array& ToArray() const;

 private:
  std::variant<std::monostate, int32_t, float, std::u16string, DispatchPtr, Array> value_;
};

}  // namespace platform::automation
