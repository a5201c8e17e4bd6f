#include "core/utils/JsonText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/json/JsonTextReader.h"
#include "platform/text/TextCodec.h"

namespace {

// The UTF-16 unit of the escape "\uXXXX" at `at`, or -1 when none starts there.
long EscapedUnit(const std::string& text, size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
    return -1;
  }
  const std::string digits = text.substr(at + 2, 4);
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; })) {
    return -1;
  }
  return std::strtol(digits.c_str(), nullptr, 16);
}

// The styled writer spells every character past ASCII as "\uXXXX" (a surrogate pair past the BMP).
// The phone and the companion programs get names as UTF-8 text, as they always did: those escapes
// become the characters again; control characters, quotes and backslashes stay escaped.
std::string WithUtf8Characters(const std::string& styled) {
  std::string text;
  text.reserve(styled.size());
  for (size_t i = 0; i < styled.size();) {
    const long unit = EscapedUnit(styled, i);
    if (unit < 0x80) {
      // Another escape is copied whole: its second character never starts one.
      const size_t length = styled[i] == '\\' ? std::min<size_t>(2, styled.size() - i) : 1;
      text.append(styled, i, length);
      i += length;
      continue;
    }
    const long low = unit >= 0xD800 && unit <= 0xDBFF ? EscapedUnit(styled, i + 6) : -1;
    if (low >= 0xDC00 && low <= 0xDFFF) {
      text += platform::TextCodec::Utf16ToUtf8(std::u16string{static_cast<char16_t>(unit), static_cast<char16_t>(low)});
      i += 12;
    } else {
      text += platform::TextCodec::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(unit)));
      i += 6;
    }
  }
  return text;
}

}  // namespace

std::string StyledJson(const Json::Value& value) {
  Json::StyledWriter writer;
  return WithUtf8Characters(writer.write(value));
}

std::string OneLineJson(const Json::Value& value) {
  thread_local const std::unique_ptr<Json::StreamWriter> writer = [] {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    builder["emitUTF8"] = true;
    return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
  }();
  std::ostringstream text;
  writer->write(value, &text);
  return text.str();
}

Json::Value RedactedForLog(const Json::Value& value) {
  if (value.isArray()) {
    Json::Value copy(Json::arrayValue);
    for (const Json::Value& item : value) {
      copy.append(RedactedForLog(item));
    }
    return copy;
  }
  if (!value.isObject()) {
    return value;
  }
  Json::Value copy(Json::objectValue);
  for (const std::string& name : value.getMemberNames()) {
    const Json::Value& member = value[name];
    if (name == "password") {
      const bool empty = member.isNull() || (member.isString() && member.asString().empty());
      copy[name] = empty ? "(empty)" : "(set)";
    } else {
      copy[name] = RedactedForLog(member);
    }
  }
  return copy;
}

Json::Value RedactedPacketForLog(const Json::Value& value) {
  Json::Value copy = RedactedForLog(value);
  if (copy.isObject() && copy["act"].isInt64() && copy["act"].asInt64() == 2 && copy.isMember("string")) {
    const Json::Value& text = copy["string"];
    copy["string"] = "(" + std::to_string(text.isString() ? text.asString().size() : 0) + " bytes)";
  }
  return copy;
}

bool ParseJsonText(const char* begin, const char* end, Json::Value& value) {
  return JsonTextReader::Parse(begin, end, value);
}

bool ParseJsonText(const std::string& text, Json::Value& value) { return JsonTextReader::Parse(text, value); }

std::string RedactedTextForLog(const std::string& text) {
  if (text.find("password") == std::string::npos) {
    std::string line;
    line.reserve(text.size());
    bool lineStart = false;
    for (const char c : text) {
      if (c == '\n' || c == '\r') {
        lineStart = true;
      } else if (!lineStart || (c != ' ' && c != '\t')) {
        lineStart = false;
        line += c;
      }
    }
    return line;
  }
  Json::Value value;
  if (!ParseJsonText(text, value)) {
    return "(" + std::to_string(text.size()) + " bytes, not logged)";
  }
  return OneLineJson(RedactedForLog(value));
}
