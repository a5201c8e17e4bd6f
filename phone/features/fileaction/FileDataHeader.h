#pragma once

#include <json/json.h>

#include <string>

// The JSON header that opens a TCP 7992 connection, as the phone sends it: "cmd" (1 receive,
// 5 send), "filename", "filesize" or "startposition", "transmitID", "deviceUUID". Read through the
// bounded reader; stateless, any thread.
class FileDataHeader {
 public:
  // The header's members; an empty object when the text is not a JSON object.
  static Json::Value Read(const std::string& text);
  // The header's "cmd"; 0 when it is missing or not an int.
  static int Command(const Json::Value& header);
};
