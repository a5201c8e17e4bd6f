#include "companions/AnswerMember.h"

bool AnswerMember::Int(const Json::Value& object, const char* member, std::int32_t& out) {
  const Json::Value& value = object[member];
  if (value.isNull()) {
    out = 0;
    return true;
  }
  if (!value.isInt()) {
    return false;
  }
  out = value.asInt();
  return true;
}

bool AnswerMember::Text(const Json::Value& object, const char* member, std::string& out) {
  const Json::Value& value = object[member];
  if (value.isNull()) {
    out.clear();
    return true;
  }
  if (!value.isString()) {
    return false;
  }
  out = value.asString();
  return true;
}

bool AnswerMember::Bool(const Json::Value& object, const char* member, bool& out) {
  const Json::Value& value = object[member];
  if (value.isNull()) {
    out = false;
    return true;
  }
  if (!value.isBool()) {
    return false;
  }
  out = value.asBool();
  return true;
}
