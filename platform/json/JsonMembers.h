#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Members of a received command, read without throwing whatever type the phone sent.

// The member's text; empty when it is missing or not a string.
std::string MemberText(const Json::Value& value, const char* member);

// The member's text: false, with `out` unchanged, when it is missing or not a string.
bool MemberText(const Json::Value& value, const char* member, std::string& out);

// The member as a signed 64-bit number; 0 when missing or not an integer. A number past the
// signed 64-bit range reads as the largest one, so that size checks refuse it as too large.
int64_t MemberInt64(const Json::Value& value, const char* member);

// The member as an unsigned 64-bit number (a whole fraction-free one taken too): false, with `out`
// unchanged, when it is missing, negative or not such a number.
bool MemberUInt64(const Json::Value& value, const char* member, uint64_t& out);

// The number in a member of decimal text: 1 to `maxDigits` digits and nothing else. False, with
// `out` unchanged, for anything else, a JSON number included. More than 19 digits are refused.
bool MemberDecimalText(const Json::Value& value, const char* member, std::size_t maxDigits, uint64_t& out);

// A number the phone sends as decimal text or as a JSON number: MemberUInt64, else
// MemberDecimalText of up to 19 digits.
bool MemberDecimal(const Json::Value& value, const char* member, uint64_t& out);

// The member as an int: false, with `out` unchanged, when it is missing, not a number or outside
// the int range (a fraction is cut off).
bool MemberInt(const Json::Value& value, const char* member, int& out);

// The member as a float; `fallback` when it is missing or not a number.
float MemberFloat(const Json::Value& value, const char* member, float fallback);
