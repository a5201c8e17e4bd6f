#include "update/service/apps/RecordLimit.h"

#include <filesystem>
#include <mutex>

#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/RecordOwner.h"
#include "update/service/common/ServiceFiles.h"

bool RecordLimit::Claim(const std::string& configFile, uid_t user, bool atTheScreen, std::string& why) {
  // Counting and making are one step, so that two requests of one user at once make no sixth record.
  static std::mutex claiming;
  std::lock_guard<std::mutex> lock(claiming);
  if (ServiceFiles::PathExists(configFile)) {
    return true;
  }
  const std::string self = std::to_string(user);
  int own = 0;
  int users = 0;
  for (const std::string& file : AppConfigFile::ListConfigFiles()) {
    const std::filesystem::path name(file);
    if (name.extension() != ".ini" || !AppConfigFile::IsAppKey(name.stem().string())) {
      continue;  // a temporary file a write left behind
    }
    std::string registeredBy;
    AppConfigFile::GetIniValue(file, AppConfigFile::kOwner, RecordOwner::kKey, registeredBy);
    own += registeredBy == self ? 1 : 0;
    users += !registeredBy.empty() && registeredBy != "0" ? 1 : 0;
  }
  if (own >= kPerUser) {
    why = "user " + self + " has " + std::to_string(own) + " records already";
    return false;
  }
  if (users >= kUsersInAll && !atTheScreen) {
    why = "users have " + std::to_string(users) + " records in all";
    return false;
  }
  if (!AppConfigFile::SetOwnerIniValue(configFile, RecordOwner::kKey, self)) {
    why = "the record could not be written";
    return false;
  }
  return true;
}
