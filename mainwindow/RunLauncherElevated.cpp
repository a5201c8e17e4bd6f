#include "mainwindow/RunLauncherElevated.h"

#include <filesystem>

#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/shellexec/ShellExecute.h"

std::string LauncherPath() {
  const std::filesystem::path program(platform::KnownFolders::ExecutablePath());
  return (program.parent_path().parent_path() / "CorvaneLauncher" / "CorvaneLauncher").string();
}

void RunLauncherElevated(bool enable) {
  platform::ShellExecuteInfo info;
  info.verb = "runas";
  info.file = LauncherPath();
  info.parameters = {enable ? "register" : "unregister"};
  const bool started = platform::ShellExecuteExW(info);
  CLOG(INFO) << info.file << " " << info.parameters.front() << (started ? " started" : " did not start");
}
