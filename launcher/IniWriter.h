#pragma once

#include <string>

// Writes single values into INI files, making the file and its folders when missing. Stateless;
// any thread.
class IniWriter {
 public:
  // A relative `file` lies in the executable's folder. True when the value was written.
  static bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& value);
  // "1" or "0".
  static bool WriteIniValue(const std::string& file, const std::string& section, const std::string& key, bool value);
};
