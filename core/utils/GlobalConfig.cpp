#include "core/utils/GlobalConfig.h"

#include <mutex>

#include "core/utils/CommonUtils.h"
#include "platform/ini/IniFile.h"

namespace {

std::mutex g_pathMutex;
std::string g_testPath;

}  // namespace

std::string GlobalConfig::Path() {
  {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    if (!g_testPath.empty()) {
      return g_testPath;
    }
  }
  return CommonUtils::GetModuleDirectory() + "/corvane/config.ini";
}

std::string GlobalConfig::DefaultsPath() {
  const std::string path = Path();
  return path.substr(0, path.find_last_of('/') + 1) + "defaults.ini";
}

std::string GlobalConfig::Read(const std::string& key, const std::string& fallback) {
  std::string value;
  if (platform::IniFile::ReadString(Path(), "GENERAL", key, value) ||
      platform::IniFile::ReadString(DefaultsPath(), "GENERAL", key, value)) {
    return value;
  }
  return fallback;
}

void GlobalConfig::SetPathForTesting(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  g_testPath = path;
}
