#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

// Members of a companion program's or the cloud drive's answer, read without throwing whatever
// type the sender chose. A missing member reads as 0, "" or false; a member of another type makes
// the reader return false, so that the answer counts as unreadable. `object` must be an object or
// null.
class AnswerMember {
 public:
  static bool Int(const Json::Value& object, const char* member, std::int32_t& out);
  static bool Text(const Json::Value& object, const char* member, std::string& out);
  static bool Bool(const Json::Value& object, const char* member, bool& out);
};
