#include "repair/LauncherCommand.h"

#include <unistd.h>

#include <chrono>

#include "platform/shellexec/ShellExecute.h"

namespace {

constexpr std::chrono::seconds kLauncherWait{120};

}  // namespace

bool LauncherCommand::RunLauncherCommand(const std::string& installRoot, bool registerTasks) {
  platform::ShellExecuteInfo info;
  // Run by root (the package's scripts), the launcher needs no elevation, and must not wait on
  // one: pkexec asks polkitd, which an installation into an image or a container does not run.
  info.verb = ::geteuid() == 0 ? "open" : "runas";
  info.file = installRoot + "/CorvaneLauncher/CorvaneLauncher";
  info.parameters = {registerTasks ? "register" : "unregister"};
  return platform::ShellExecuteAndWait(info, kLauncherWait);
}
