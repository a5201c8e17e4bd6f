#include "platform/registry/RegistryStore.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/ini/IniFile.h"
#include "platform/paths/KnownFolders.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr char kValuesFile[] = "values.ini";
constexpr char kValuesSection[] = "Values";
constexpr char kDwordSection[] = "DwordValues";
constexpr mode_t kValuesFileMode = 0644;

// Eight hexadecimal digits, nothing else.
std::optional<uint32_t> ParseDword(const std::string& text) {
  const auto isHexDigit = [](unsigned char c) { return std::isxdigit(c) != 0; };
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), isHexDigit)) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

std::string FormatDword(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof(text), "%08x", value);
  return text;
}

// Writes the value into its type's section, then drops a value of the same name of the other type.
bool WriteTyped(const std::string& folder, const char* section, const char* otherSection, const std::string& valueName,
                const std::string& text) {
  const std::string file = folder + "/" + kValuesFile;
  return IniFile::WriteString(file, section, valueName, text, kValuesFileMode) &&
         IniFile::DeleteKey(file, otherSection, valueName);
}

std::string RootFolder(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::LocalMachine:
      break;
  }
  return KnownFolders::SystemRoot() + "/registry/HKLM";
}

// The key's names; nullopt when one of them could leave the store (empty, "." or "..", a slash).
std::optional<std::vector<std::string>> SplitKey(const std::string& subKey) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= subKey.size()) {
    const size_t end = std::min(subKey.find('\\', start), subKey.size());
    const std::string name = subKey.substr(start, end - start);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
      return std::nullopt;
    }
    names.push_back(name);
    start = end + 1;
  }
  return names;
}

// The folder of a key, found without regard to case; with `create`, missing keys are made with the
// given letter case. Empty when it is missing or the name is not a key name.
std::string KeyFolder(RegistryRoot root, const std::string& subKey, bool create) {
  const auto names = SplitKey(subKey);
  if (!names) {
    return std::string();
  }
  fs::path folder = RootFolder(root);
  for (const std::string& name : *names) {
    std::error_code ec;
    std::optional<fs::path> match;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string existing = entry.path().filename().string();
      if (entry.is_directory(ec) && existing.size() == name.size() &&
          ::strcasecmp(existing.c_str(), name.c_str()) == 0) {
        match = entry.path();
        break;
      }
    }
    if (!match) {
      if (!create) {
        return std::string();
      }
      match = folder / name;
    }
    folder = *match;
  }
  if (create && !KnownFolders::EnsureDirectory(folder.string())) {
    return std::string();
  }
  return folder.string();
}

}  // namespace

bool RegistryStore::ReadString(RegistryRoot root, const std::string& subKey, const std::string& valueName,
                               std::string& value) {
  const std::string folder = KeyFolder(root, subKey, false);
  return !folder.empty() && IniFile::ReadString(folder + "/" + kValuesFile, kValuesSection, valueName, value);
}

bool RegistryStore::WriteString(RegistryRoot root, const std::string& subKey, const std::string& valueName,
                                const std::string& value) {
  const std::string folder = KeyFolder(root, subKey, true);
  return !folder.empty() && WriteTyped(folder, kValuesSection, kDwordSection, valueName, value);
}

bool RegistryStore::ReadDword(RegistryRoot root, const std::string& subKey, const std::string& valueName,
                              uint32_t& value) {
  const std::string folder = KeyFolder(root, subKey, false);
  std::string text;
  if (folder.empty() || !IniFile::ReadString(folder + "/" + kValuesFile, kDwordSection, valueName, text)) {
    return false;
  }
  const std::optional<uint32_t> number = ParseDword(text);
  if (number) {
    value = *number;
  }
  return number.has_value();
}

bool RegistryStore::WriteDword(RegistryRoot root, const std::string& subKey, const std::string& valueName,
                               uint32_t value) {
  const std::string folder = KeyFolder(root, subKey, true);
  return !folder.empty() && WriteTyped(folder, kDwordSection, kValuesSection, valueName, FormatDword(value));
}

bool RegistryStore::DeleteValue(RegistryRoot root, const std::string& subKey, const std::string& valueName) {
  const std::string folder = KeyFolder(root, subKey, false);
  const std::string file = folder + "/" + kValuesFile;
  return !folder.empty() && IniFile::DeleteKey(file, kValuesSection, valueName) &&
         IniFile::DeleteKey(file, kDwordSection, valueName);
}

std::vector<std::string> RegistryStore::ListSubKeys(RegistryRoot root, const std::string& subKey) {
  std::vector<std::string> keys;
  const std::string folder = KeyFolder(root, subKey, false);
  if (folder.empty()) {
    return keys;
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_directory(ec)) {
      keys.push_back(entry.path().filename().string());
    }
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

bool RegistryStore::KeyExists(RegistryRoot root, const std::string& subKey) {
  return !KeyFolder(root, subKey, false).empty();
}

}  // namespace platform
