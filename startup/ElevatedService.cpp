#include "startup/ElevatedService.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/net/ServiceEndpoint.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "phone/hotspot/service/ServiceCommand.h"
#include "platform/log/Log.h"
#include "platform/shellexec/ShellExecute.h"

namespace {

bool ServiceRuns() {
  for (const platform::ProcessEntry& process : platform::Process::List()) {
    if (ElevatedService::IsService(process)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool ElevatedService::IsService(const platform::ProcessEntry& process) {
  return process.pid != static_cast<uint32_t>(::getpid()) &&
         platform::Process::SameExecutableName(process.exeName, kProgramName) &&
         (process.owner == 0 || process.owner == ::geteuid());
}

bool ElevatedService::LaunchCorvaneService() {
  if (ServiceRuns()) {
    CLOG(INFO) << "Service is alive";
    return true;
  }
  // The installation's system service starts at a datagram on its socket: no elevation, no password.
  if (ServiceEndpoint::SystemServiceListens()) {
    if (!WakeService()) {
      CLOG(ERROR) << "Start Service Fail";
      return false;
    }
    CLOG(INFO) << "the system service was woken through its socket";
    return true;
  }
  const std::string path = CommonUtils::WideToUtf8(ResolveExeRelativePath(CommonUtils::Utf8ToWide(kProgramName)));
  if (!platform::ShellExecuteExW({"runas", path, {path}})) {
    CLOG(ERROR) << "Start Service Fail";
    return false;
  }
  return true;
}

void ElevatedService::SendExitNotice(const std::string& servicePath) {
  const uint8_t stop = 0xFF;
  SendByteCommandToService(&stop, 1, servicePath);
  // The service shuts down in its own time; the next start of this program must not find it
  // still running and take it for its own.
  const auto deadline = std::chrono::steady_clock::now() + kExitWait;
  while (ServiceRuns()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      CLOG(WARNING) << "the service still runs " << kExitWait.count() << " ms after the exit notice";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  CLOG(INFO) << "the service has ended";
}
