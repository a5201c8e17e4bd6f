#pragma once

#include <json/json.h>

#include <string>

// Members of the simulated cameras' scenario and of the tests' control requests, read without
// throwing whatever the text holds: a member of the wrong type counts as missing.
class SimJson {
 public:
  // The member; null when `value` is no object or lacks it.
  static const Json::Value& Member(const Json::Value& value, const char* member);
  // The member's text; empty when it is missing or no string.
  static std::string Text(const Json::Value& value, const char* member);
  // The member's text: false, with `out` unchanged, when it is missing or no string.
  static bool Text(const Json::Value& value, const char* member, std::string& out);
  // The member as an int: false, with `out` unchanged, when it is missing or no whole number in
  // the int range.
  static bool Int(const Json::Value& value, const char* member, int& out);
  static int IntOr(const Json::Value& value, const char* member, int fallback);
  static bool BoolOr(const Json::Value& value, const char* member, bool fallback);
};
