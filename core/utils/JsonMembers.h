#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

// Members of a received command, read without throwing whatever type the phone sent.

// The member's text; empty when it is missing or not a string.
std::string MemberText(const Json::Value& value, const char* member);

// The member as a signed 64-bit number; 0 when missing or not an integer. A number past the
// signed 64-bit range reads as the largest one, so that size checks refuse it as too large.
int64_t MemberInt64(const Json::Value& value, const char* member);

// The member as an int: false, with `out` unchanged, when it is missing, not a number or outside
// the int range (a fraction is cut off).
bool MemberInt(const Json::Value& value, const char* member, int& out);

// The member as a float; `fallback` when it is missing or not a number.
float MemberFloat(const Json::Value& value, const char* member, float fallback);
