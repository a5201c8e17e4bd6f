#include "repair/LauncherCommand.h"

#include <chrono>

#include "platform/shellexec/ShellExecute.h"

namespace {

constexpr std::chrono::seconds kLauncherWait{120};

}  // namespace

bool LauncherCommand::RunLauncherCommand(const std::string& installRoot, bool registerTasks) {
  platform::ShellExecuteInfo info;
  info.verb = "runas";
  info.file = installRoot + "/CorvaneLauncher/CorvaneLauncher";
  info.parameters = {registerTasks ? "register" : "unregister"};
  return platform::ShellExecuteAndWait(info, kLauncherWait);
}
