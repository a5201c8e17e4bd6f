#pragma once

#include <json/json.h>

#include <string>

// JSON texts of the phone protocol.

// The text parsed as JSON by the program's one bounded reader (JsonTextReader); false, with `value`
// null, when it is not JSON, too long or too deep. Never throws.
bool ParseJsonText(const char* begin, const char* end, Json::Value& value);
bool ParseJsonText(const std::string& text, Json::Value& value);

// Every JSON text sent to the phone: the styled form (members in alphabetical order, indented,
// with line breaks), with characters past ASCII as UTF-8 rather than escapes.
std::string StyledJson(const Json::Value& value);

// The value on one line, without indentation, members in order, characters past ASCII as UTF-8:
// for log lines and for keys that tell two commands apart. Written by a writer each thread keeps.
std::string OneLineJson(const Json::Value& value);

// The value for a log line, with every "password" member replaced by "(set)" or "(empty)".
Json::Value RedactedForLog(const Json::Value& value);

// A received command for a log line: redacted as above, and the text of a typed-text command
// (act 2) shown only by its length, since what the teacher types may be a password.
Json::Value RedactedPacketForLog(const Json::Value& value);

// A JSON text for a log line, on one line: texts that mention a "password" member are parsed and
// redacted, others lose only their line breaks and the indentation after them (a JSON text holds
// a line break only between its tokens).
std::string RedactedTextForLog(const std::string& text);
