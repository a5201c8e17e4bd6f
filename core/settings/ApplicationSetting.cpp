#include "core/settings/ApplicationSetting.h"

#include "platform/log/Log.h"

std::string ApplicationSetting::GetGuid() {
  CLOG(WARNING) << "not available";
  return std::string();
}
