#include "launcher/AutoStartSetting.h"

#include <unistd.h>

#include <cstdlib>

#include "launcher/IniWriter.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/process/UserProcess.h"
#include "platform/shellexec/DesktopUser.h"

namespace {

std::string SettingFile(const std::string& appData) { return appData + "/Tavix/Corvane/config.ini"; }

// Another user's APPDATA: the configuration folder the environment kept for it, else its home's.
std::string AppDataOf(uid_t user) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    return config;
  }
  const std::string home = platform::UserProcess::Home(user);
  return home.empty() ? std::string() : home + "/.config";
}

}  // namespace

std::string AutoStartSetting::GetAppDataFolder() {
  static const std::string folder = platform::KnownFolders::RoamingAppData();
  platform::KnownFolders::EnsureDirectory(folder);
  return folder;
}

bool AutoStartSetting::WriteAutoStartSetting(bool flag) {
  const uid_t user = platform::DesktopUser::Id();
  if (user == ::geteuid()) {
    return IniWriter::WriteIniValue(SettingFile(GetAppDataFolder()), "GENERAL", "AutoStart", flag);
  }
  const std::string appData = AppDataOf(user);
  if (appData.empty()) {
    CLOG(WARNING) << "user " << user << " has no configuration folder; AutoStart not written";
    return false;
  }
  return platform::UserProcess::Run(
      user, [&] { return IniWriter::WriteIniValue(SettingFile(appData), "GENERAL", "AutoStart", flag); });
}
