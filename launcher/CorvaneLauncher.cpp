#include "launcher/CorvaneLauncher.h"

#include <filesystem>
#include <system_error>

#include "core/utils/CommonUtils.h"
#include "launcher/AutoStartSetting.h"
#include "launcher/ElevatedStart.h"
#include "launcher/NewestInstalledFile.h"
#include "launcher/ScheduledTasks.h"
#include "platform/log/Log.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/servicecontrol/SystemdUnits.h"

namespace {

constexpr int kMainProgramDelaySeconds = 10;

}  // namespace

bool CorvaneLauncher::Run(const std::string& commandLine) {
  CLOG(INFO) << "command line \"" << commandLine << "\"";
  if (commandLine.empty()) {
    ElevatedStart::StartMainProgramElevated();
  } else if (commandLine == "register") {
    int service = 0;
    if (ServiceIsASystemService()) {
      // Its log-on task would ask an administrator's password at every log-on.
      CLOG(INFO) << "the elevated service is the installation's system service: no log-on task for it";
      ScheduledTasks::DeleteScheduledTask("CorvaneService");
    } else {
      service = ScheduledTasks::CreateLogonTask("CorvaneService", NewestInstalledFile::NewestServiceProgramPath(), "",
                                                0, ScheduledTasks::kRunLevelHighest);
    }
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

bool CorvaneLauncher::ServiceIsASystemService() {
  std::error_code ec;
  for (const std::string& folder : {std::string(kPackageUnitFolder), platform::SystemdUnits::UnitFolder()}) {
    if (std::filesystem::exists(folder + "/" + kServiceSocketUnit, ec)) {
      return true;
    }
  }
  return false;
}

void CorvaneLauncher::RegisterLuaTask() {
  if (ScheduledTasks::CreateRegistrationTask("Corvane_LUA", NewestInstalledFile::NewestMainProgramPath()) != 0) {
    ElevatedStart::StartMainProgramElevated();
  }
}
