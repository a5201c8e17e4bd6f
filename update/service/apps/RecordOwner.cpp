#include "update/service/apps/RecordOwner.h"

#include <pwd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/log/Log.h"
#include "update/service/apps/AppConfigFile.h"

namespace {

// The sources of the account database that answer from this machine alone: their "no such account"
// is an answer, where a directory service's may be only that it cannot be reached.
constexpr const char* kLocalSources[] = {"files", "compat", "systemd"};

// The sources the name service switch asks for accounts ("passwd:"), in order; "files" where it
// says nothing.
std::vector<std::string> AccountSources(const std::string& nsswitch) {
  std::ifstream in(nsswitch);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string database;
    if (!(words >> database) || database != "passwd:") {
      continue;
    }
    std::vector<std::string> sources;
    for (std::string word; words >> word;) {
      if (word.front() != '[') {  // an action such as [NOTFOUND=return]
        sources.push_back(word);
      }
    }
    return sources;
  }
  return {"files"};
}

// The sources that may be unreachable at times (a directory service), joined; empty when every
// source answers from this machine.
std::string RemoteSources(const std::string& nsswitch) {
  std::string remote;
  for (const std::string& source : AccountSources(nsswitch)) {
    if (std::find(std::begin(kLocalSources), std::end(kLocalSources), source) == std::end(kLocalSources)) {
      remote += (remote.empty() ? "" : " ") + source;
    }
  }
  return remote;
}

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

void RecordOwner::ForgetGoneOwners(const std::string& nsswitch) {
  const std::string remote = RemoteSources(nsswitch);
  if (!remote.empty()) {
    CLOG(INFO) << "no record is taken out for its account: accounts are also looked up in " << remote
               << ", whose \"no such account\" may mean it cannot be reached";
    return;
  }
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
    CLOG(INFO) << "the record " << appKey << " of user " << uid
               << ", whom the local account database no longer has, is taken out"
               << (error ? ": " + error.message() : std::string());
  }
}
