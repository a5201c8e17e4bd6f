#include "service/devices/DeviceTool.h"

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/devices/DeviceTable.h"
#include "platform/devices/HardwareId.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/process/Process.h"

namespace {

std::mutex g_mutex;
std::string g_toolPath;
std::string g_simulatedTable;
std::chrono::milliseconds g_runLimit = DeviceTool::kRunLimit;

// An id goes to the tool as one argument; what the tool could not have been given on a quoted
// command line is refused.
bool AcceptableId(const std::string& id) {
  return std::all_of(id.begin(), id.end(), [](unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '"'; });
}

enum class RunOutcome { kEnded, kNotStarted, kOutOfTime };

// Runs the tool once and waits until the earlier of its own limit and the command's deadline.
RunOutcome RunTool(const std::string& path, const std::vector<std::string>& arguments,
                   DeviceTool::Clock::time_point commandDeadline) {
  if (DeviceTool::Clock::now() >= commandDeadline) {
    CLOG(WARNING) << "no time left for the device tool (" << arguments[0] << ")";
    return RunOutcome::kNotStarted;
  }
  pid_t pid = 0;
  if (!platform::Process::Start(path, arguments, pid)) {
    CLOG(WARNING) << "cannot start " << path;
    return RunOutcome::kNotStarted;
  }
  std::chrono::milliseconds runLimit;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    runLimit = g_runLimit;
  }
  const auto deadline = std::min(DeviceTool::Clock::now() + runLimit, commandDeadline);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - DeviceTool::Clock::now());
  int exitCode = 0;
  if (platform::Process::Wait(pid, std::max<long>(0, static_cast<long>(left.count())), exitCode) ==
      platform::Process::WaitResult::kExited) {
    return RunOutcome::kEnded;
  }
  CLOG(WARNING) << "the device tool (" << arguments[0] << ") ran out of time and is ended";
  platform::Process::Kill(static_cast<uint32_t>(pid), SIGKILL);
  platform::Process::Wait(pid, -1, exitCode);
  return RunOutcome::kOutOfTime;
}

}  // namespace

void DeviceTool::Configure(const std::string& toolPath, const std::string& simulatedTable) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_toolPath = toolPath;
  g_simulatedTable = simulatedTable;
}

void DeviceTool::SetRunLimit(std::chrono::milliseconds limit) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_runLimit = limit;
}

std::string DeviceTool::DevtoolPathFor(const std::string& folder, const std::string& machine) {
  const bool wide = machine == "x86_64" || machine == "ia64";
  return folder + (wide ? "/tool/amd64/devtool" : "/tool/x86/devtool");
}

std::vector<std::string> DeviceTool::SplitString(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    if (!text.empty()) {
      pieces.push_back(text);
    }
    return pieces;
  }
  std::string::size_type begin = 0;
  for (std::string::size_type at = text.find(separator); at != std::string::npos;
       at = text.find(separator, begin)) {
    pieces.push_back(text.substr(begin, at - begin));
    begin = at + separator.size();
  }
  if (begin < text.size()) {
    pieces.push_back(text.substr(begin));
  }
  return pieces;
}

std::string DeviceTool::DevtoolPath() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_toolPath.empty() || g_toolPath[0] == '/') {
    return g_toolPath;
  }
  const std::filesystem::path folder = std::filesystem::path(platform::KnownFolders::ExecutablePath()).parent_path();
  return (folder / g_toolPath).lexically_normal().string();
}

bool DeviceTool::RunDevtoolForDevice(const std::string& path, const std::string& hardwareId,
                                     Clock::time_point commandDeadline) {
  if (!AcceptableId(hardwareId)) {
    CLOG(WARNING) << "refused a hardware id of " << hardwareId.size() << " bytes with characters a tool cannot take";
    return false;
  }
  CLOG(INFO) << "enabling " << hardwareId;
  if (RunTool(path, {"enable", hardwareId}, commandDeadline) != RunOutcome::kEnded) {
    return false;
  }
  // An update run that does not start goes unreported: the device check decides.
  if (RunTool(path, {"update"}, commandDeadline) == RunOutcome::kOutOfTime) {
    return false;
  }
  const bool working = IsDeviceWorking(hardwareId);
  CLOG(INFO) << hardwareId << (working ? " works" : " does not work");
  return working;
}

bool DeviceTool::IsDeviceWorking(const std::string& hardwareId) {
  if (hardwareId.size() < 9 || hardwareId.size() > 259) {
    return false;
  }
  std::string table;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    table = g_simulatedTable;
  }
  for (const platform::DeviceEntry& device : platform::DeviceTable::Present(table)) {
    if (platform::HardwareId::Matches(device.hardwareId, hardwareId)) {
      return !device.problem;
    }
  }
  return false;
}
