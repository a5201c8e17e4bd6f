#include "platform/json/JsonMembers.h"

#include <algorithm>
#include <limits>

namespace {

// Every text of this many digits fits in 64 bits.
constexpr std::size_t kMaxDecimalDigits = 19;

}  // namespace

std::string MemberText(const Json::Value& value, const char* member) {
  // Looking a member up in anything but an object (or null) throws.
  if (!value.isObject()) {
    return std::string();
  }
  const Json::Value& v = value[member];
  return v.isString() ? v.asString() : std::string();
}

bool MemberText(const Json::Value& value, const char* member, std::string& out) {
  if (!value.isObject() || !value[member].isString()) {
    return false;
  }
  out = value[member].asString();
  return true;
}

bool MemberUInt64(const Json::Value& value, const char* member, uint64_t& out) {
  if (!value.isObject() || !value[member].isUInt64()) {
    return false;
  }
  out = value[member].asUInt64();
  return true;
}

bool MemberDecimalText(const Json::Value& value, const char* member, std::size_t maxDigits, uint64_t& out) {
  std::string text;
  if (!MemberText(value, member, text) || text.empty() || text.size() > std::min(maxDigits, kMaxDecimalDigits) ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  out = std::stoull(text);
  return true;
}

bool MemberDecimal(const Json::Value& value, const char* member, uint64_t& out) {
  return MemberUInt64(value, member, out) || MemberDecimalText(value, member, kMaxDecimalDigits, out);
}

int64_t MemberInt64(const Json::Value& value, const char* member) {
  if (!value.isObject()) {
    return 0;
  }
  const Json::Value& v = value[member];
  if (v.isInt64()) {
    return v.asInt64();
  }
  return v.isUInt64() ? std::numeric_limits<int64_t>::max() : 0;
}

bool MemberInt(const Json::Value& value, const char* member, int& out) {
  if (!value.isObject()) {
    return false;
  }
  const Json::Value& v = value[member];
  if (v.isInt()) {
    out = v.asInt();
    return true;
  }
  if (v.isDouble() && v.asDouble() >= std::numeric_limits<int>::min() &&
      v.asDouble() <= std::numeric_limits<int>::max()) {
    out = static_cast<int>(v.asDouble());
    return true;
  }
  return false;
}

float MemberFloat(const Json::Value& value, const char* member, float fallback) {
  if (!value.isObject()) {
    return fallback;
  }
  const Json::Value& v = value[member];
  return v.isNumeric() ? v.asFloat() : fallback;
}
