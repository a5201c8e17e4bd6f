#include "update/service/VeskUpdateProgram.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <thread>

#include "platform/log/Log.h"
#include "platform/log/Logger.h"
#include "platform/paths/KnownFolders.h"
#include "platform/servicecontrol/Services.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/ServiceBody.h"
#include "update/service/Updater.h"
#include "update/service/apps/UpdateStop.h"
#include "update/service/cycle/AppRegistration.h"

namespace fs = std::filesystem;

namespace {

// Records the service's own state in the service table; systemd follows its units itself.
void ReportServiceState(platform::ServiceState state, pid_t pid) {
  platform::ServiceHandle handle;
  if (platform::Services::Keeper().Open(VeskUpdateProgram::kServiceName, handle)) {
    platform::Services::Keeper().ReportStatus(handle, state, pid);
  }
}

}  // namespace

int VeskUpdateProgram::Main(int argc, char** argv) {
  const std::string base = UpdateFolders::BaseDirectory();
  if (!IsBaseFolderTrusted(base)) {
    LOG(ERROR) << "config directory failed:" << base << " (another user owns it or may write to it)";
    return -1;
  }
  unsigned maxFileSize = kLogFileMegabytes;
  unsigned maxFileCount = kLogFileCount;
  InitLogger(kLogName, UpdateFolders::LogDirectory(), maxFileSize, maxFileCount);
  CLOG(INFO) << std::string(140, '=');
  int result = 0;
  if (argc > 1) {
    const std::string command = argv[1];
    if (command == "-run") {
      CLOG(INFO) << (InstallService() ? "Installing Service Success" : "Installing Service failed");
    } else if (command == kRegisterArgument && (argc == 7 || argc == 8)) {
      result = Register(argv[2], argv[3], argv[4], argv[5], argv[6], argc == 8 ? argv[7] : "");
    } else {
      CLOG(INFO) << "Error argument!";
    }
  } else if (EnsureDirectory(UpdateFolders::ConfigDirectory()) == -1) {
    CLOG(ERROR) << "config directory failed:" << UpdateFolders::ConfigDirectory();
    result = -1;
  } else if (EnsureDirectory(UpdateFolders::DownloadDirectory()) == -1) {
    CLOG(ERROR) << "download directory failed:" << UpdateFolders::DownloadDirectory();
    result = -1;
  } else {
    result = ServiceMain();
  }
  ReleaseLogger();
  return result;
}

int VeskUpdateProgram::Register(const std::string& appKey, const std::string& version, const std::string& installDir,
                                const std::string& appName, const std::string& platform,
                                const std::string& debianPackage) {
  // Main found the service's folder this user's: only root registers on an installed PC.
  std::string fault = EnsureDirectory(UpdateFolders::ConfigDirectory()) == -1
                          ? "no configuration folder " + UpdateFolders::ConfigDirectory()
                          : AppRegistration::Register(appKey, version, installDir, appName, platform, debianPackage);
  if (!fault.empty()) {
    std::cerr << "VeskUpdate " << kRegisterArgument << ": " << fault << "\n";
    return 1;
  }
  return 0;
}

bool VeskUpdateProgram::InstallService() {
  const std::string program = platform::KnownFolders::ExecutablePath();
  if (program.empty()) {
    CLOG(ERROR) << "GetModuleFileName fail!!";
    return false;
  }
  platform::ServiceHandle handle;
  if (!platform::Services::Keeper().Create(kServiceName, kServiceName, program, platform::ServiceStartType::Automatic,
                                  handle)) {
    CLOG(ERROR) << "CreateService fail!!";
    return false;
  }
  platform::Services::Keeper().ChangeDescription(handle, kDescription);
  platform::Services::Keeper().Start(handle);
  return true;
}

int VeskUpdateProgram::EnsureDirectory(const std::string& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) {
    return 0;
  }
  // Root's folders: made 0755 whatever umask the service was started with.
  if (ec || !platform::KnownFolders::EnsureDirectory(path, 0755)) {
    return -1;
  }
  return 1;
}

bool VeskUpdateProgram::IsBaseFolderTrusted(const std::string& path) {
  struct stat folder {};
  if (::lstat(path.c_str(), &folder) != 0) {
    return errno == ENOENT;
  }
  return S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int VeskUpdateProgram::ServiceMain() {
  // Every thread started from here on leaves the stop signals to this one.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  ReportServiceState(platform::ServiceState::Running, ::getpid());
  UpdateStop::Clear();
  Updater updater;
  std::promise<void> ended;
  std::future<void> serviceEnded = ended.get_future();
  std::thread service([&updater, &ended] {
    ServiceBody::UpdateServiceStart(updater);
    ended.set_value();
  });

  int signal = 0;
  sigwait(&stopSignals, &signal);
  CLOG(INFO) << "stop control (signal " << signal << ")";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStopWaitSeconds);
  UpdateStop::Request();
  updater.Stop();
  const bool serviceDone = serviceEnded.wait_until(deadline) == std::future_status::ready;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  const bool downloadsDone = updater.Downloads().WaitAll(std::max(left, std::chrono::milliseconds(0)));
  ReportServiceState(platform::ServiceState::Stopped, 0);
  if (!serviceDone || !downloadsDone) {
    // A script or an installer start still holds a thread: end without waiting for it.
    CLOG(ERROR) << "threads still running after " << kStopWaitSeconds << " s, the service ends without them";
    ReleaseLogger();
    std::_Exit(0);
  }
  service.join();
  CLOG(INFO) << "service stopped";
  return 0;
}
