#include "libs/camera/CaptureNames.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>

std::string CaptureNames::TimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const long millis =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];  // room for any value of each field, not only a real date
  std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d%02d%02d%0*ld", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis < 100 ? 2 : 4, millis);
  return text;
}

bool CaptureNames::FolderExists(const std::string& folder) {
  struct stat info {};
  return !folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CaptureNames::MakeFolder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0777);
  }
  ::mkdir(folder.c_str(), 0777);
  return FolderExists(folder);
}
