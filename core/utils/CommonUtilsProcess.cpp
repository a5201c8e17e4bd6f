#include <unistd.h>

#include "core/utils/CommonUtils.h"
#include "core/utils/GlobalConfig.h"
#include "platform/process/Process.h"
#include "platform/winmsg/WindowMessages.h"

namespace CommonUtils {
namespace {

constexpr char kMainWindowClass[] = "Qt5QWindowIcon";

}  // namespace

uint32_t FindProcessIdByName(const std::string& exeName) {
  const uint32_t self = static_cast<uint32_t>(::getpid());
  for (const platform::ProcessEntry& entry : platform::Process::List()) {
    if (entry.pid != self && platform::Process::SameExecutableName(entry.exeName, exeName)) {
      return entry.pid;
    }
  }
  return 0;
}

platform::WindowHandle FindMainWindow() { return platform::WindowMessages::FindWindow(kMainWindowClass, GetAppName()); }

platform::WindowHandle FindMainWindowIn(const std::string& runtimeFolder) {
  return platform::WindowMessages::FindWindowIn(runtimeFolder, kMainWindowClass, GetAppName());
}

int RunHiddenAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  pid_t pid = 0;
  if (!platform::Process::Start(program, arguments, pid)) {
    return -1;
  }
  int exitCode = -1;
  if (platform::Process::Wait(pid, -1, exitCode) != platform::Process::WaitResult::kExited) {
    return -1;
  }
  return exitCode;
}

int QueryDeepFreezeState() {
  const std::string console = GlobalConfig::Read("DeepFreezeConsole", "");
  if (console.empty()) {
    return -1;
  }
  return RunHiddenAndWait(console, {"GET", "/ISFROZEN"});
}

}  // namespace CommonUtils
