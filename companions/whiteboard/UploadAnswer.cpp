#include "companions/whiteboard/UploadAnswer.h"

#include <json/json.h>

#include "companions/AnswerMember.h"
#include "platform/json/JsonTextReader.h"

namespace {

// The upload form carries the drive's signed credentials.
void HideUploadForm(Json::Value& value) {
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      if (name == "uploadFormMeta") {
        value[name] = "(set)";
      } else {
        HideUploadForm(value[name]);
      }
    }
  } else if (value.isArray()) {
    for (Json::Value& element : value) {
      HideUploadForm(element);
    }
  }
}

}  // namespace

bool UploadAnswer::ErrorCode(const Json::Value& answer, int& code) {
  return answer.isObject() && AnswerMember::Int(answer, "error_code", code);
}

const Json::Value* UploadAnswer::FirstData(const Json::Value& answer) {
  if (!answer.isObject()) {
    return nullptr;
  }
  const Json::Value& data = answer["data"];
  if (!data.isArray() || data.empty() || !data[0].isObject()) {
    return nullptr;
  }
  return &data[0];
}

bool UploadAnswer::Text(const Json::Value& object, const char* member, std::string& out) {
  const Json::Value& value = object[member];
  if (value.isString()) {
    out = value.asString();
    return true;
  }
  if (value.isInt64() || value.isUInt64()) {
    out = value.isInt64() ? std::to_string(value.asInt64()) : std::to_string(value.asUInt64());
    return true;
  }
  return false;
}

bool UploadAnswer::StoreId(const Json::Value& holder, const char* member, Json::Value& output) {
  std::string id;
  if (!holder.isObject() || !Text(holder, member, id)) {
    return false;
  }
  output["storeid"] = id;
  return true;
}

std::string UploadAnswer::ForLog(const std::string& body) {
  std::string text = body;
  Json::Value value;
  if (JsonTextReader::Parse(body, value)) {
    HideUploadForm(value);
    Json::FastWriter writer;
    text = writer.write(value);
  } else if (body.find("uploadFormMeta") != std::string::npos) {
    return "(" + std::to_string(body.size()) + " bytes)";
  }
  if (text.size() > kMaxLoggedBytes) {
    text = text.substr(0, kMaxLoggedBytes) + "... (" + std::to_string(body.size()) + " bytes)";
  }
  return text;
}
