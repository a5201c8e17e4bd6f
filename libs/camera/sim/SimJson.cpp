#include "libs/camera/sim/SimJson.h"

const Json::Value& SimJson::Member(const Json::Value& value, const char* member) {
  static const Json::Value kNull;
  // Looking a member up in anything but an object (or null) throws.
  return value.isObject() ? value[member] : kNull;
}

std::string SimJson::Text(const Json::Value& value, const char* member) {
  std::string text;
  Text(value, member, text);
  return text;
}

bool SimJson::Text(const Json::Value& value, const char* member, std::string& out) {
  const Json::Value& text = Member(value, member);
  if (!text.isString()) return false;
  out = text.asString();
  return true;
}

bool SimJson::Int(const Json::Value& value, const char* member, int& out) {
  const Json::Value& number = Member(value, member);
  if (!number.isInt()) return false;
  out = number.asInt();
  return true;
}

int SimJson::IntOr(const Json::Value& value, const char* member, int fallback) {
  int number = fallback;
  Int(value, member, number);
  return number;
}

bool SimJson::BoolOr(const Json::Value& value, const char* member, bool fallback) {
  const Json::Value& flag = Member(value, member);
  return flag.isBool() ? flag.asBool() : fallback;
}
