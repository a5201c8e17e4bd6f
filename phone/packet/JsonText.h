#pragma once

#include <json/json.h>

#include <string>

// JSON texts of the phone protocol.

// Every JSON text sent to the phone: the styled form (members in alphabetical order, indented,
// with line breaks).
std::string StyledJson(const Json::Value& value);

// The value for a log line, with every "password" member replaced by "(set)" or "(empty)".
Json::Value RedactedForLog(const Json::Value& value);

// A JSON text for a log line: texts that mention a "password" member are parsed and redacted,
// others are returned unchanged.
std::string RedactedTextForLog(const std::string& text);
