#include "core/utils/JsonText.h"

#include "core/utils/JsonTextReader.h"

std::string StyledJson(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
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
    return text;
  }
  Json::Value value;
  if (!ParseJsonText(text, value)) {
    return "(" + std::to_string(text.size()) + " bytes, not logged)";
  }
  return RedactedForLog(value).toStyledString();
}
