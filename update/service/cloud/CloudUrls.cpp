#include "update/service/cloud/CloudUrls.h"

#include <curl/curl.h>

#include "update/service/apps/AppConfigFile.h"
#include "update/service/cloud/EnvManager.h"
#include "update/service/common/VeskUpdateSettings.h"

namespace {

constexpr char kRestoreListConfigKey[] = "VU_Restore_Software_List";

// The first connection's MAC, virtual machines' included.
std::string FirstConnectionMac() {
  for (const std::string& guid : EnvManager::ListNetworkConnections()) {
    const std::string mac = EnvManager::FormatAdapterMac(guid);
    if (!mac.empty()) {
      return mac;
    }
  }
  return std::string();
}

}  // namespace

std::string CloudUrls::Escape(const std::string& value) {
  char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
  const std::string text = escaped ? escaped : "";
  curl_free(escaped);
  return text;
}

std::string CloudUrls::CloudUpdateUrl(const std::string& version, const std::string& appKey) {
  return CloudUpdateUrl(version, appKey, EnvManager::Instance());
}

std::string CloudUrls::CloudUpdateUrl(const std::string& version, const std::string& appKey, EnvManager& env) {
  const std::string base = VeskUpdateSettings::CloudUrl();
  if (base.empty()) {
    return std::string();
  }
  std::string mac = env.GetLocalMac();
  if (mac.empty()) {
    mac = FirstConnectionMac();
  }
  return base + "/api/v1/update?appKey=" + Escape(appKey) + "&versionCode=" + Escape(version) +
         "&platform=windows_app&deviceMac=" + Escape(mac);
}

std::string CloudUrls::CloudUpdateUrlOfConfig(const std::string& fileOrKey) {
  return CloudUpdateUrl(AppConfigFile::GetOwnerVersionBak(fileOrKey), AppConfigFile::GetOwnerAppKey(fileOrKey));
}

std::string CloudUrls::OnlineConfigUrl() {
  const std::string base = VeskUpdateSettings::CloudUrl();
  if (base.empty()) {
    return std::string();
  }
  return base + "/api/v1/onlineconfig?appkey=" + Escape(VeskUpdateSettings::ServiceAppKey()) +
         "&config_key=" + kRestoreListConfigKey;
}
