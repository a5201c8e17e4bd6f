#include "core/utils/GlobalConfig.h"

#include "core/utils/CommonUtils.h"
#include "platform/ini/IniFile.h"

std::string GlobalConfig::Path() { return CommonUtils::GetModuleDirectory() + "/corvane/config.ini"; }

std::string GlobalConfig::Read(const std::string& key, const std::string& fallback) {
  std::string value;
  if (!platform::IniFile::ReadString(Path(), "GENERAL", key, value)) {
    return fallback;
  }
  return value;
}
