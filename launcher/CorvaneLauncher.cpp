#include "launcher/CorvaneLauncher.h"

#include "core/utils/CommonUtils.h"
#include "launcher/AutoStartSetting.h"
#include "launcher/ElevatedStart.h"
#include "launcher/NewestInstalledFile.h"
#include "launcher/ScheduledTasks.h"
#include "platform/log/Log.h"
#include "platform/msgbox/MessageBox.h"

namespace {

constexpr int kMainProgramDelaySeconds = 10;

}  // namespace

bool CorvaneLauncher::Run(const std::string& commandLine) {
  CLOG(INFO) << "command line \"" << commandLine << "\"";
  if (commandLine.empty()) {
    ElevatedStart::StartMainProgramElevated();
  } else if (commandLine == "register") {
    const int service = ScheduledTasks::CreateLogonTask("CorvaneService", NewestInstalledFile::NewestServiceProgramPath(),
                                                        "", 0, ScheduledTasks::kRunLevelHighest);
    const int main = ScheduledTasks::CreateLogonTask("Corvane", NewestInstalledFile::NewestMainProgramPath(), "-toTray",
                                                     kMainProgramDelaySeconds, ScheduledTasks::kRunLevelLimited);
    if (service != 0 || main != 0) {
      // A ticked AutoStart would promise a start at log-on that will not come.
      CLOG(ERROR) << "the log-on tasks could not be registered; AutoStart is left as it was";
      return false;
    }
    AutoStartSetting::WriteAutoStartSetting(true);
  } else if (commandLine == "unregister") {
    ScheduledTasks::DeleteScheduledTask("CorvaneService");
    ScheduledTasks::DeleteScheduledTask("Corvane");
    AutoStartSetting::WriteAutoStartSetting(false);
  } else if (commandLine == "lua") {
    ElevatedStart::StartServiceProgramElevated();
    RegisterLuaTask();
  } else {
    platform::MessageBoxW(CommonUtils::Utf8ToWide(commandLine), L"未知参数");
  }
  return true;
}

void CorvaneLauncher::RegisterLuaTask() {
  if (ScheduledTasks::CreateRegistrationTask("Corvane_LUA", NewestInstalledFile::NewestMainProgramPath()) != 0) {
    ElevatedStart::StartMainProgramElevated();
  }
}
