#include "libs/camera/recording/RecordPath.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "libs/camera/CaptureNames.h"
#include "libs/camera/RecordText.h"

namespace {

char LowerLetter(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The three letters after the path's last-but-three character when that is a dot, else null.
const char* ExtensionOf(const std::string& path) {
  return path.size() < 4 || path[path.size() - 4] != '.' ? nullptr : path.c_str() + path.size() - 3;
}

bool EndsInAvi(const std::string& path) {
  const char* ending = ExtensionOf(path);
  return ending != nullptr && LowerLetter(ending[0]) == 'a' && LowerLetter(ending[1]) == 'v' &&
         LowerLetter(ending[2]) == 'i';
}

}  // namespace

bool RecordPath::Exists(const std::string& path) {
  std::string trimmed = path;
  if (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::error_code error;
  return !trimmed.empty() && std::filesystem::exists(std::filesystem::u8path(trimmed), error);
}

bool RecordPath::HasVideoExtension(const std::string& path) {
  if (EndsInAvi(path)) return true;
  const char* ending = ExtensionOf(path);
  return ending != nullptr && LowerLetter(ending[0]) == 'w' && LowerLetter(ending[1]) == 'm' && ending[2] == 'v';
}

std::string RecordPath::FileName(const RecordSettings& settings, uint16_t deviceNumber) {
  std::string name = RecordText::Read(settings.path);
  if (!HasVideoExtension(name)) {
    if (name.empty() || !CaptureNames::MakeFolder(name)) return {};
    if (name.back() != '/') name += '/';
    const std::string prefix = RecordText::Read(settings.namePrefix);
    name += (prefix.empty() ? std::to_string(deviceNumber) : prefix) + "-" + CaptureNames::TimeStamp();
  }
  return EndsInAvi(name) ? name : name + ".avi";
}

std::string RecordPath::Unused(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::u8path(name), error)) return name;
  const std::string stem = name.substr(0, name.size() - 4), extension = name.substr(name.size() - 4);
  for (unsigned number = 1;; ++number) {
    const std::string candidate = stem + "_" + std::to_string(number) + extension;
    if (!std::filesystem::exists(std::filesystem::u8path(candidate), error)) return candidate;
  }
}
