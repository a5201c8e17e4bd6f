#include "core/utils/JsonMembers.h"

#include <limits>

std::string MemberText(const Json::Value& value, const char* member) {
  // Looking a member up in anything but an object (or null) throws.
  if (!value.isObject()) {
    return std::string();
  }
  const Json::Value& v = value[member];
  return v.isString() ? v.asString() : std::string();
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
