#include "phone/packet/JsonMembers.h"

#include <limits>

std::string MemberText(const Json::Value& value, const char* member) {
  const Json::Value& v = value[member];
  return v.isString() ? v.asString() : std::string();
}

int64_t MemberInt64(const Json::Value& value, const char* member) {
  const Json::Value& v = value[member];
  if (v.isInt64()) {
    return v.asInt64();
  }
  return v.isUInt64() ? std::numeric_limits<int64_t>::max() : 0;
}
