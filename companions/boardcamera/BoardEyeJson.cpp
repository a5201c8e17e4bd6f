#include "companions/boardcamera/BoardEyeJson.h"

#include <json/json.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "core/utils/CommonUtils.h"
#include "platform/json/JsonTextReader.h"

std::string BoardEyeJson::Write(const char* const* keys, const double* values, std::size_t count) {
  Json::Value object(Json::objectValue);
  for (std::size_t i = 0; i < count; ++i) object[keys[i]] = values[i];
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  return Json::writeString(builder, object) + "\n";
}

void BoardEyeJson::Read(const std::string& text, const char* const* keys, double* values, std::size_t count,
                        bool allRequired) {
  for (std::size_t i = 0; i < count; ++i) values[i] = 0;
  Json::Value object;
  JsonTextReader::Parse(text, object);
  if (!object.isObject()) return;
  for (std::size_t i = 0; i < count; ++i) {
    const Json::Value* member = object.find(keys[i], keys[i] + std::char_traits<char>::length(keys[i]));
    if ((member == nullptr || member->isNull()) && allRequired) return;
    if (member != nullptr && !member->isNull() && !member->isNumeric()) return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Json::Value& member = object[keys[i]];
    values[i] = member.isNumeric() ? member.asDouble() : 0;
  }
}

std::string BoardEyeJson::ReadFile(const std::wstring& path) {
  std::ifstream file(CommonUtils::WideToUtf8(path), std::ios::binary);
  if (!file) return std::string();
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return text.substr(0, text.find('\0'));
}

bool BoardEyeJson::WriteFile(const std::wstring& path, const std::string& text) {
  const std::string target = CommonUtils::WideToUtf8(path);
  const std::string temporary = target + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file << text;
    file.flush();
    if (!file) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
