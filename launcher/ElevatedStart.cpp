#include "launcher/ElevatedStart.h"

#include "launcher/NewestInstalledFile.h"
#include "platform/log/Log.h"
#include "platform/shellexec/ShellExecute.h"

int ElevatedStart::RunElevated(const std::string& path) {
  platform::ShellExecuteInfo info;
  info.verb = "runas";
  info.file = path;
  info.parameters = {path};
  const bool started = platform::ShellExecuteExW(info);
  CLOG(INFO) << "\"" << path << "\"" << (started ? " started" : " did not start");
  return started ? 0 : -1;
}

int ElevatedStart::StartMainProgramElevated() { return RunElevated(NewestInstalledFile::NewestMainProgramPath()); }

int ElevatedStart::StartServiceProgramElevated() {
  return RunElevated(NewestInstalledFile::NewestServiceProgramPath());
}
