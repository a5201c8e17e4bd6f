#pragma once

#include <string>
#include <vector>

namespace platform {

enum class RegistryRoot { LocalMachine };

// The registry keys the product uses, kept as folders under the machine root
// ($CORVANE_SYSTEM_ROOT/registry/HKLM/...): one folder per key, its string values in the file
// "values.ini" of that folder. Key and value names are matched without regard to case, as the
// registry does; key names are joined with '\'.
class RegistryStore {
 public:
  // False when the key or the value is missing.
  static bool ReadString(RegistryRoot root, const std::string& subKey, const std::string& valueName,
                         std::string& value);
  // Creates the key (and its parents) when missing.
  static bool WriteString(RegistryRoot root, const std::string& subKey, const std::string& valueName,
                          const std::string& value);
  static bool DeleteValue(RegistryRoot root, const std::string& subKey, const std::string& valueName);
  // Names of the direct sub-keys, sorted; empty when the key is missing.
  static std::vector<std::string> ListSubKeys(RegistryRoot root, const std::string& subKey);
  static bool KeyExists(RegistryRoot root, const std::string& subKey);
};

}  // namespace platform
