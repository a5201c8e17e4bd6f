// The installation repair program Mendex: no command line, no window; exit code 0, or 1 when the
// launcher did not register the log-on tasks (every other step still ran).
#include "core/utils/GlobalConfig.h"
#include "platform/log/Log.h"
#include "platform/shellexec/ShellExecute.h"
#include "repair/Mendex.h"

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  platform::SetElevationCommand(GlobalConfig::Read("ElevationCommand", platform::kDefaultElevationCommand));
  const bool registered = Mendex::Run();
  google::ShutdownGoogleLogging();
  return registered ? 0 : 1;
}
