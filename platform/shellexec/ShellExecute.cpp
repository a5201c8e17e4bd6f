#include "platform/shellexec/ShellExecute.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/log/Log.h"
#include "platform/process/Process.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::mutex g_commandMutex;
std::string g_elevationCommand = kDefaultElevationCommand;

// The child is ours to reap; left alone it would stay a zombie that still looks like a running
// program to a process list.
void ReapWhenDone(pid_t pid) {
  std::thread([pid] {
    int exitCode = 0;
    Process::Wait(pid, -1, exitCode);
  }).detach();
}

bool IsExecutableFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && path[0] == '/' && fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// The elevation command has become the program when the process runs the program's file.
bool RunsFile(pid_t pid, const std::string& file) {
  std::error_code ec;
  return fs::equivalent("/proc/" + std::to_string(pid) + "/exe", file, ec);
}

// The real and effective user ids of a process, from its status file.
bool ProcessUids(pid_t pid, uid_t& real, uid_t& effective) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 4, "Uid:") == 0) {
      unsigned long r = 0;
      unsigned long e = 0;
      if (std::sscanf(line.c_str() + 4, "%lu %lu", &r, &e) != 2) {
        return false;
      }
      real = static_cast<uid_t>(r);
      effective = static_cast<uid_t>(e);
      return true;
    }
  }
  return false;
}

// A setuid elevation command (pkexec) runs the program as another user, whose executable link a
// user cannot read: a changed user or a refused link is the elevation taking effect.
bool RunsElevated(pid_t pid) {
  uid_t real = 0;
  uid_t effective = 0;
  if (ProcessUids(pid, real, effective) && (real != ::getuid() || effective != ::geteuid())) {
    return true;
  }
  char target[1];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  return ::readlink(link.c_str(), target, sizeof target) < 0 && (errno == EACCES || errno == EPERM);
}

// Starts the program itself for "open", the elevation command for "runas".
bool StartFor(const ShellExecuteInfo& info, pid_t& pid) {
  if (info.verb == "open") {
    return Process::Start(info.file, info.parameters, pid);
  }
  std::vector<std::string> arguments{info.file};
  arguments.insert(arguments.end(), info.parameters.begin(), info.parameters.end());
  return Process::Start(ElevationCommand(), arguments, pid);
}

bool StartElevated(const ShellExecuteInfo& info) {
  const std::string command = ElevationCommand();
  pid_t pid = 0;
  if (!StartFor(info, pid)) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kElevationWait;
  // A command that runs the program at once does so within a few milliseconds, which start-up
  // waits for; one that asks the user first is looked at less often.
  long pauseMs = 1;
  while (std::chrono::steady_clock::now() < deadline) {
    if (RunsFile(pid, info.file) || RunsElevated(pid)) {
      CLOG(INFO) << "elevation command " << command << " runs " << info.file;
      ReapWhenDone(pid);
      return true;
    }
    int exitCode = 0;
    const Process::WaitResult waited = Process::Wait(pid, pauseMs, exitCode);
    pauseMs = std::min(pauseMs * 2, 20L);
    if (waited == Process::WaitResult::kExited) {
      if (exitCode == 0) {
        return true;  // the program ran, and is done already
      }
      CLOG(WARNING) << "elevation command " << command << " ended with " << exitCode << " before running "
                    << info.file;
      return false;
    }
  }
  CLOG(WARNING) << "elevation of " << info.file << " not granted within " << kElevationWait.count() << " s";
  ReapWhenDone(pid);
  return false;
}

}  // namespace

bool ShellExecuteAndWait(const ShellExecuteInfo& info, std::chrono::milliseconds limit) {
  if (!IsExecutableFile(info.file)) {
    CLOG(WARNING) << "not an executable file: " << info.file;
    return false;
  }
  if (info.verb != "open" && info.verb != "runas") {
    CLOG(ERROR) << "verb not supported: " << info.verb;
    return false;
  }
  pid_t pid = 0;
  if (!StartFor(info, pid)) {
    CLOG(WARNING) << "cannot start " << info.file;
    return false;
  }
  int exitCode = 0;
  if (Process::Wait(pid, static_cast<long>(limit.count()), exitCode) != Process::WaitResult::kExited) {
    CLOG(WARNING) << info.file << " still runs after " << limit.count() << " ms; not waited for further";
    ReapWhenDone(pid);
    return false;
  }
  CLOG(INFO) << info.file << " ended with " << exitCode;
  return exitCode == 0;
}

bool ShellExecuteExW(const ShellExecuteInfo& info) {
  if (!IsExecutableFile(info.file)) {
    CLOG(WARNING) << "not an executable file: " << info.file;
    return false;
  }
  if (info.verb == "runas") {
    return StartElevated(info);
  }
  if (info.verb != "open") {
    CLOG(ERROR) << "verb not supported: " << info.verb;
    return false;
  }
  pid_t pid = 0;
  if (!StartFor(info, pid)) {
    return false;
  }
  ReapWhenDone(pid);
  return true;
}

void SetElevationCommand(const std::string& command) {
  std::lock_guard<std::mutex> lock(g_commandMutex);
  g_elevationCommand = command;
}

std::string ElevationCommand() {
  std::lock_guard<std::mutex> lock(g_commandMutex);
  return g_elevationCommand;
}

}  // namespace platform
