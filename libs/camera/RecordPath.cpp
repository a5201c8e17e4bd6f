#include "libs/camera/RecordPath.h"

#include <cctype>
#include <filesystem>
#include <system_error>

bool RecordPath::Exists(const std::string& path) {
  std::string trimmed = path;
  if (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::error_code error;
  return !trimmed.empty() && std::filesystem::exists(std::filesystem::u8path(trimmed), error);
}

bool RecordPath::HasVideoExtension(const std::string& path) {
  if (path.size() < 4 || path[path.size() - 4] != '.') return false;
  const char* ending = path.c_str() + path.size() - 3;
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  if (lower(ending[0]) == 'a' && lower(ending[1]) == 'v' && lower(ending[2]) == 'i') return true;
  return lower(ending[0]) == 'w' && lower(ending[1]) == 'm' && ending[2] == 'v';
}
