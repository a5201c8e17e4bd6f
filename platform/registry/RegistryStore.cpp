#include "platform/registry/RegistryStore.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/ini/IniFile.h"
#include "platform/paths/KnownFolders.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr char kValuesFile[] = "values.ini";
constexpr char kValuesSection[] = "Values";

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
  return !folder.empty() && IniFile::WriteString(folder + "/" + kValuesFile, kValuesSection, valueName, value, 0644);
}

bool RegistryStore::DeleteValue(RegistryRoot root, const std::string& subKey, const std::string& valueName) {
  const std::string folder = KeyFolder(root, subKey, false);
  return !folder.empty() && IniFile::DeleteKey(folder + "/" + kValuesFile, kValuesSection, valueName);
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
