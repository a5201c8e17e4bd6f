#include "startup/SingleInstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/lang/ResourceBundle.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/process/Process.h"
#include "startup/InstanceMutexes.h"

namespace {

std::atomic<std::chrono::milliseconds::rep> g_attemptPauseMs{SingleInstance::kAttemptPause.count()};

bool TellsOfAnotherInstance(int status) {
  return status == InstanceMutexes::kErrorAlreadyExists || status == InstanceMutexes::kErrorAccessDenied;
}

const char kDeletedSuffix[] = " (deleted)";

// The executable a process runs, by its link in /proc: empty when we may not look (another user's
// process, unless we are root) or it has ended.
std::string ExecutableLink(const std::string& proc) {
  char target[4096];
  const ssize_t length = ::readlink((proc + "/exe").c_str(), target, sizeof(target) - 1);
  if (length <= 0) {
    return std::string();
  }
  std::string path(target, static_cast<size_t>(length));
  const size_t suffix = sizeof(kDeletedSuffix) - 1;
  if (path.size() > suffix && path.compare(path.size() - suffix, suffix, kDeletedSuffix) == 0) {
    path.resize(path.size() - suffix);
  }
  return path;
}

// Whether the process runs the file this process runs: the same file, or the same installed path
// (a copy that started before an update replaced the file). Anyone can start a program named like
// ours, in a PID namespace of their own too; only our executable is another copy of this program.
bool RunsThisExecutable(uint32_t pid, const struct stat& own, const std::string& ownPath) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string path = ExecutableLink(proc);
  if (path.empty()) {
    return false;
  }
  struct stat info {};
  if (::stat((proc + "/exe").c_str(), &info) == 0 && info.st_dev == own.st_dev && info.st_ino == own.st_ino) {
    return true;
  }
  return path == ownPath;
}

}  // namespace

bool SingleInstance::CheckSingleInstance() {
  if (TellsOfAnotherInstance(InstanceMutexes::LocalStatus())) {
    return false;
  }
  if (TellsOfAnotherInstance(InstanceMutexes::GlobalStatus())) {
    ShowMultiUserMessage();
    return false;
  }
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool listed = false;
    const int running = CountProcessesOfThisExecutable(listed);
    if (!listed) {
      return false;
    }
    if (running < 2) {
      return true;
    }
    // This process is one of the two: the other may be a copy that is still ending.
    std::this_thread::sleep_for(std::chrono::milliseconds(g_attemptPauseMs.load()));
  }
  ShowMultiUserMessage();
  return false;
}

void SingleInstance::SetAttemptPauseForTesting(std::chrono::milliseconds pause) { g_attemptPauseMs.store(pause.count()); }

void SingleInstance::ShowMultiUserMessage() {
  ResourceBundle* texts = ResourceBundle::Instance();
  platform::MessageBoxW(texts->getStringWithKey(L"corvane_multiuser_content"),
                        texts->getStringWithKey(L"corvane_multiuser_title"));
}

int SingleInstance::CountProcessesOfThisExecutable(bool& listed) {
  const std::vector<platform::ProcessEntry> processes = platform::Process::List();
  listed = !processes.empty();
  struct stat own {};
  const std::string ownPath = ExecutableLink("/proc/self");
  if (ownPath.empty() || ::stat("/proc/self/exe", &own) != 0) {
    // Nothing to compare with: this copy alone is known to run.
    return 1;
  }
  int count = 0;
  for (const platform::ProcessEntry& entry : processes) {
    if (RunsThisExecutable(entry.pid, own, ownPath) && ++count == 2) {
      break;
    }
  }
  return count;
}
