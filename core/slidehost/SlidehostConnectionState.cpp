#include "core/slidehost/SlidehostConnectionState.h"

#include "core/settings/SettingsPaths.h"
#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"

std::string SlidehostConfigPath() { return GetAppDataDirectoryA() + "/Tavix/Slidehost/app.config"; }

void WriteSlidehostConnectionState(bool connected) {
  const std::string path = SlidehostConfigPath();
  if (!PathExistsA(path)) {
    return;
  }
  if (!platform::IniFile::WriteString(path, "StartConfig", "IsCorvaneConnected", connected ? "1" : "0")) {
    CLOG(WARNING) << "cannot write " << path;
  }
}
