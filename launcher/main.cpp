// The launcher CorvaneLauncher: one command from its command line, no window; exit code 0, or 1
// when "register" could not make its log-on tasks.
#include <string>

#include "core/utils/GlobalConfig.h"
#include "launcher/CorvaneLauncher.h"
#include "platform/log/Log.h"
#include "platform/shellexec/ShellExecute.h"

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  platform::SetElevationCommand(GlobalConfig::Read("ElevationCommand", platform::kDefaultElevationCommand));
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  }
  const bool done = CorvaneLauncher::Run(commandLine);
  google::ShutdownGoogleLogging();
  return done ? 0 : 1;
}
