#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>

// Members of the cloud drive's answers, read without throwing whatever type the server sent. A
// reader returns false for a member of the wrong type, so that the step using it fails.
class UploadAnswer {
 public:
  // Answers are logged up to this many bytes.
  static constexpr std::size_t kMaxLoggedBytes = 2048;

  // "error_code" of an answer object: 0 when missing.
  static bool ErrorCode(const Json::Value& answer, int& code);
  // The first element of "data" when it is an object; null otherwise.
  static const Json::Value* FirstData(const Json::Value& answer);
  // An id the drive sends as text or as a whole number, as text; false when missing.
  static bool Text(const Json::Value& object, const char* member, std::string& out);
  // The holder's id `member` as the next step's "storeid"; false when the holder is no object or
  // names no id.
  static bool StoreId(const Json::Value& holder, const char* member, Json::Value& output);
  // A body for the log: "uploadFormMeta" shown as "(set)", cut at kMaxLoggedBytes.
  static std::string ForLog(const std::string& body);
};
