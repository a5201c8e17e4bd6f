#include "update/service/packages/PackageRunner.h"

#include <signal.h>

#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include "platform/log/Log.h"
#include "platform/packages/DebianPackage.h"
#include "platform/paths/OwnerOnlyPath.h"
#include "platform/process/Process.h"
#include "platform/servicecontrol/Services.h"
#include "platform/systemtool/SystemTool.h"

namespace fs = std::filesystem;

namespace {

constexpr char kShell[] = "/bin/sh";

// `path` absolute and normal, when it is a file only root or we can change, in folders the same.
bool Trusted(const std::string& path, fs::path& absolute) {
  std::error_code ec;
  absolute = fs::absolute(path, ec).lexically_normal();
  if (ec || !platform::OwnerOnlyPath::OwnedUpToRoot(absolute, false)) {
    CLOG(ERROR) << "refused to run " << path << ": it or a folder above it can be changed by another user";
    return false;
  }
  return true;
}

// The running program's file was replaced or removed since it started.
bool OwnProgramReplaced() {
  std::error_code ec;
  const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
  constexpr char kDeleted[] = " (deleted)";
  return !ec && self.size() > sizeof kDeleted && self.compare(self.size() - (sizeof kDeleted - 1), std::string::npos,
                                                              kDeleted) == 0;
}

// The package manager's installation of a verified package, then the service's own restart when it
// replaced the service's program.
void InstallDebianPackage(const std::string& package) {
  if (!platform::DebianPackage::Install(package, {PackageRunner::kSelfUpdateVariable})) {
    CLOG(ERROR) << "the package was not installed: " << package;
    return;
  }
  if (!OwnProgramReplaced()) {
    return;
  }
  if (!platform::Services::SystemdRuns()) {
    CLOG(WARNING) << "this update service's program was replaced; the new one runs from the service's next start";
    return;
  }
  CLOG(INFO) << "this update service's program was replaced; systemd starts the new one";
  platform::SystemTool::Run("systemctl", {"--no-block", "restart", "--", "VeskUpdate.service"});
}

// Runs `work` on a thread nobody waits for; false (logged) when no thread can be started (the
// machine's processes at their bound), which refuses what asked for it rather than ending the service.
bool Detached(std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error& error) {
    CLOG(WARNING) << "no thread for an installation: " << error.what();
    return false;
  }
}

}  // namespace

bool PackageRunner::RunBatFile(const std::string& path, long limitMs) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    CLOG(WARNING) << "FileNotExist : " << path;
    return false;
  }
  fs::path script;
  pid_t pid = 0;
  if (!Trusted(path, script) ||
      !platform::Process::StartInGroup(kShell, {script.string()}, script.parent_path().string(), pid)) {
    CLOG(ERROR) << "RunBatFile error:" << path;
    return false;
  }
  int exitCode = -1;
  platform::Process::WaitResult result = platform::Process::Wait(pid, limitMs, exitCode);
  if (result == platform::Process::WaitResult::kTimedOut) {
    CLOG(ERROR) << "script still running after " << limitMs << " ms, killed: " << path;
    platform::Process::KillGroup(pid, SIGKILL);
    result = platform::Process::Wait(pid, -1, exitCode);
    exitCode = -1;
  }
  if (result != platform::Process::WaitResult::kExited || exitCode != 0) {
    CLOG(ERROR) << "RunBatFile error:" << path << " | exit:" << exitCode;
    return false;
  }
  CLOG(INFO) << "RunBatFile success:" << path;
  return true;
}

bool PackageRunner::DoExecSilent(const std::string& path) {
  fs::path installer;
  if (platform::DebianPackage::IsPackageFile(path)) {
    if (!Trusted(path, installer)) {
      return false;
    }
    if (!Detached([package = installer.string()] { InstallDebianPackage(package); })) {
      return false;
    }
    CLOG(INFO) << "installing the package " << installer.string();
    return true;
  }
  pid_t pid = 0;
  if (!Trusted(path, installer) || !platform::Process::Start(installer.string(), {"/S"}, pid)) {
    CLOG(ERROR) << "ShellExecute error:" << path << " |ret:" << 0;
    return false;
  }
  // Without a thread to wait for it, the installer runs on and is reaped when the service ends.
  Detached([pid] {
    int exitCode = 0;
    platform::Process::Wait(pid, -1, exitCode);
  });
  CLOG(INFO) << "ShellExecute Success:" << path;
  return true;
}
