#include "update/service/ServiceBody.h"

#include <curl/curl.h>

#include <filesystem>

#include "core/analytics/UserAnalytics.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/registry/RegistryStore.h"
#include "update/service/Updater.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/UpdateStop.h"
#include "update/service/cloud/EnvManager.h"
#include "update/service/common/ServiceFiles.h"
#include "update/service/common/VeskUpdateSettings.h"
#include "update/service/cycle/DailyPass.h"

namespace {

constexpr char kVersionKey[] = "SOFTWARE\\tavix\\VeskUpdate";
constexpr char kEnvironmentEvent[] = "VU_Env_Windows";

bool SleepUntilStopped(DailyPass::TimePoint until) {
  const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::system_clock::now());
  return !UpdateStop::WaitFor(std::max(pause, std::chrono::milliseconds(0)));
}

}  // namespace

void ServiceBody::UpdateServiceStart(Updater& updater) {
  const CURLcode code = curl_global_init(CURL_GLOBAL_ALL);
  if (code != CURLE_OK) {
    CLOG(ERROR) << "curl_global_init error:" << code << " |message:" << curl_easy_strerror(code);
  }
  EnvManager& env = EnvManager::Instance();
  env.InitLocalMac();
  env.QueryRestoreSoftwareList();
  InitCirrova();
  UserAnalytics::Accumulate(kEnvironmentEvent, "");
  updater.Start();
  DailyPass daily(
      [&updater] {
        updater.CheckNginxState();
        UpdateVeskUpdateConfigFile();
        updater.StartUptodateClient();
      },
      [] { return std::chrono::system_clock::now(); }, SleepUntilStopped);
  daily.Run();
  CLOG(INFO) << "service thread ends";
}

void ServiceBody::InitCirrova() {
  const std::string version = ReadServiceVersion();
  UserAnalytics::Init(VeskUpdateSettings::ServiceAppKey(), version, 1);
  CLOG(INFO) << "appKey:" << VeskUpdateSettings::ServiceAppKey() << " | appVersion:" << version;
}

void ServiceBody::UpdateVeskUpdateConfigFile() {
  const std::string path = AppConfigFile::ConfigFilePath(VeskUpdateSettings::ServiceAppKey());
  if (!ServiceFiles::PathExists(path)) {
    ServiceFiles::EnsureFile(path);
  }
  const std::string programFolder =
      std::filesystem::path(platform::KnownFolders::ExecutablePath()).parent_path().string();
  CLOG(INFO) << "veskupdate directory:" << programFolder;
  AppConfigFile::SetOwnerIniValue(path, "AppKey", VeskUpdateSettings::ServiceAppKey());
  AppConfigFile::SetOwnerIniValue(path, "InstallDir", programFolder);
  AppConfigFile::SetOwnerIniValue(path, "AppName", "VeskUpdate");
  AppConfigFile::SetOwnerIniValue(path, "Platform", "Windows");
  AppConfigFile::SetOwnerIniValue(path, "UpdateType", "Immediately");
  std::string version;
  AppConfigFile::GetIniValue(programFolder + "/VeskUpdate.ini", "VeskUpdate", "Version", version);
  AppConfigFile::SetOwnerIniValue(path, "VersionBak", version);
}

std::string ServiceBody::ReadServiceVersion() {
  std::string version;
  if (!platform::RegistryStore::ReadString(platform::RegistryRoot::LocalMachine, kVersionKey, "version", version) ||
      version.empty()) {
    return kDefaultVersion;
  }
  return version;
}
