#include "update/service/RecordOwner.h"

#include "update/service/AppConfigFile.h"

bool RecordOwner::IsPrivileged(uid_t peer) { return peer == 0; }

bool RecordOwner::MayChange(const std::string& configFile, uid_t peer) {
  if (IsPrivileged(peer)) {
    return true;
  }
  std::string registeredBy;
  AppConfigFile::GetIniValue(configFile, AppConfigFile::kOwner, kKey, registeredBy);
  if (registeredBy.empty()) {
    return AppConfigFile::GetOwnerAppKey(configFile).empty();
  }
  return registeredBy == std::to_string(peer);
}

bool RecordOwner::IsRootRecord(const std::string& configFile) {
  std::string registeredBy;
  AppConfigFile::GetIniValue(configFile, AppConfigFile::kOwner, kKey, registeredBy);
  return registeredBy.empty() ? !AppConfigFile::GetOwnerAppKey(configFile).empty() : registeredBy == "0";
}

bool RecordOwner::IsRegisteredByRoot(const std::string& configFile) {
  std::string registeredBy;
  AppConfigFile::GetIniValue(configFile, AppConfigFile::kOwner, kKey, registeredBy);
  return registeredBy == "0";
}
