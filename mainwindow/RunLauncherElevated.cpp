#include "mainwindow/RunLauncherElevated.h"

#include <chrono>
#include <filesystem>

#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/shellexec/ShellExecute.h"

std::string LauncherPath() {
  const std::filesystem::path program(platform::KnownFolders::ExecutablePath());
  return (program.parent_path().parent_path() / "CorvaneLauncher" / "CorvaneLauncher").string();
}

namespace {

// The elevation prompt's own wait, and the launcher's few file writes after it.
constexpr auto kLauncherWait = platform::kElevationWait + std::chrono::seconds(30);

}  // namespace

bool RunLauncherElevated(bool enable) {
  platform::ShellExecuteInfo info;
  info.verb = "runas";
  info.file = LauncherPath();
  info.parameters = {enable ? "register" : "unregister"};
  const bool done = platform::ShellExecuteAndWait(info, kLauncherWait);
  CLOG(INFO) << info.file << " " << info.parameters.front() << (done ? " done" : " failed or was refused");
  return done;
}
