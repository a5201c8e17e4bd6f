#include "update/service/apps/RecordOwner.h"

#include <pwd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/log/Log.h"
#include "update/service/apps/AppConfigFile.h"

namespace {

// True when no account has `uid`: the lookup worked and found none.
bool NoAccount(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  return ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found == nullptr;
}

}  // namespace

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

void RecordOwner::ForgetGoneOwners() {
  for (const std::string& file : AppConfigFile::ListConfigFiles()) {
    std::string registeredBy;
    AppConfigFile::GetIniValue(file, AppConfigFile::kOwner, kKey, registeredBy);
    char* end = nullptr;
    errno = 0;
    const unsigned long uid = std::strtoul(registeredBy.c_str(), &end, 10);
    if (registeredBy.empty() || *end != '\0' || errno != 0 || uid == 0 || !NoAccount(static_cast<uid_t>(uid))) {
      continue;
    }
    const std::string appKey = AppConfigFile::GetOwnerAppKey(file);
    std::error_code error;
    if (AppConfigFile::IsAppKey(appKey)) {
      std::filesystem::remove_all(AppConfigFile::AppDownloadFolder(appKey), error);
    }
    std::filesystem::remove(file, error);
    CLOG(INFO) << "the record " << appKey << " of user " << uid << ", whom no account has any more, is taken out"
               << (error ? ": " + error.message() : std::string());
  }
}
