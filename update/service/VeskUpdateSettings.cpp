#include "update/service/VeskUpdateSettings.h"

#include <cstdlib>

#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "update/protocol/UpdateFolders.h"

namespace {

constexpr char kSection[] = "VeskUpdate";
constexpr int kMaxRetryPauseSeconds = 3600;

}  // namespace

std::string VeskUpdateSettings::ServiceAppKey() { return CORVANE_VESKUPDATE_APP_KEY; }

std::string VeskUpdateSettings::Read(const std::string& key) {
  std::string value;
  platform::IniFile::ReadString(UpdateFolders::ServiceIniPath(), kSection, key, value);
  return value;
}

std::string VeskUpdateSettings::CloudUrl() {
  std::string url = Read("CloudURL");
  if (url.compare(0, 8, "https://") != 0 || url.size() == 8) {
    CLOG(ERROR) << "no https CloudURL in " << UpdateFolders::ServiceIniPath() << " (\"" << url.substr(0, 300)
                << "\"): the cloud cannot be asked";
    return std::string();
  }
  while (url.back() == '/') {
    url.pop_back();
  }
  return url;
}

std::string VeskUpdateSettings::CloudCaFile() { return Read("CloudCAFile"); }

int VeskUpdateSettings::RetryPauseSeconds() {
  const std::string text = Read("RetryPauseSeconds");
  char* end = nullptr;
  const long seconds = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || seconds < 0 || seconds > kMaxRetryPauseSeconds) {
    return kDefaultRetryPauseSeconds;
  }
  return static_cast<int>(seconds);
}
