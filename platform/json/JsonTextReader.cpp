#include "platform/json/JsonTextReader.h"

#include <memory>

bool JsonTextReader::Parse(const char* begin, const char* end, Json::Value& value) {
  value = Json::Value();
  if (begin == nullptr || end < begin || static_cast<std::size_t>(end - begin) > kMaxBytes) {
    return false;
  }
  // Building a reader sets up a dozen settings by name, which costs more than reading a command:
  // each thread keeps one, which starts afresh with every text.
  thread_local const std::unique_ptr<Json::CharReader> reader = [] {
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = kMaxDepth;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
  }();
  try {
    if (reader->parse(begin, end, &value, nullptr)) {
      return true;
    }
  } catch (const std::exception&) {
    // The reader throws past its depth limit; such text counts as not JSON.
  }
  value = Json::Value();
  return false;
}

bool JsonTextReader::Parse(const std::string& text, Json::Value& value) {
  return Parse(text.data(), text.data() + text.size(), value);
}
