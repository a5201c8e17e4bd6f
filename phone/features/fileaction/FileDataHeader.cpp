#include "phone/features/fileaction/FileDataHeader.h"

#include "core/utils/JsonText.h"

Json::Value FileDataHeader::Read(const std::string& text) {
  Json::Value value;
  if (!ParseJsonText(text, value) || !value.isObject()) {
    return Json::Value(Json::objectValue);
  }
  return value;
}

int FileDataHeader::Command(const Json::Value& header) {
  const Json::Value& cmd = header["cmd"];
  return cmd.isInt() ? cmd.asInt() : 0;
}
