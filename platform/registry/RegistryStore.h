#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class RegistryRoot { LocalMachine };

// The registry keys the product uses, kept as folders under the machine root
// ($CORVANE_SYSTEM_ROOT/registry/HKLM/...): one folder per key, its values in the file "values.ini"
// of that folder, one section per value type: strings in [Values], 32-bit numbers (the registry's
// REG_DWORD) in [DwordValues] as eight hexadecimal digits. A value name has one type at a time.
// Key and value names are matched without regard to case, as the registry does; key names are
// joined with '\'.
class RegistryStore {
 public:
  // False when the key or the value is missing, or the value is not a string.
  static bool ReadString(RegistryRoot root, const std::string& subKey, const std::string& valueName,
                         std::string& value);
  // Creates the key (and its parents) when missing; replaces a value of that name of any type.
  static bool WriteString(RegistryRoot root, const std::string& subKey, const std::string& valueName,
                          const std::string& value);
  // False when the key or the value is missing, or the value is not a well-formed DWORD.
  static bool ReadDword(RegistryRoot root, const std::string& subKey, const std::string& valueName,
                        uint32_t& value);
  // Creates the key (and its parents) when missing; replaces a value of that name of any type.
  static bool WriteDword(RegistryRoot root, const std::string& subKey, const std::string& valueName,
                         uint32_t value);
  // Removes the value whatever its type; false only when the key is missing or cannot be written.
  static bool DeleteValue(RegistryRoot root, const std::string& subKey, const std::string& valueName);
  // Names of the direct sub-keys, sorted; empty when the key is missing.
  static std::vector<std::string> ListSubKeys(RegistryRoot root, const std::string& subKey);
  static bool KeyExists(RegistryRoot root, const std::string& subKey);
};

}  // namespace platform
