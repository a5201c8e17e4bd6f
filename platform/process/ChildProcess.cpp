#include "platform/process/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/process/Process.h"

namespace platform {

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
  pid_t pid = 0;
  return Process::Start(program, arguments, pid) ? Hold(pid) : nullptr;
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::vector<int>& descriptors, bool ownGroup) {
  pid_t pid = 0;
  return Process::StartWithDescriptors(program, arguments, descriptors, pid, ownGroup) ? Hold(pid, ownGroup)
                                                                                       : nullptr;
}

std::unique_ptr<ChildProcess> ChildProcess::Hold(pid_t pid, bool group) {
  // An unreaped child keeps its pid, so the pidfd names this child even if it has already ended.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    CLOG(WARNING) << "pidfd_open: " << std::strerror(errno);
    ::kill(group ? -pid : pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return nullptr;
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pidfd, group));
}

ChildProcess::~ChildProcess() {
  // A child left running is not ended here; it is only reaped when it has ended.
  if (!reaped_) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
    }
  }
  ::close(pidfd_);
}

bool ChildProcess::Running() const {
  if (reaped_) {
    return false;
  }
  pollfd entry{pidfd_, POLLIN, 0};
  return ::poll(&entry, 1, 0) == 0;  // the pidfd becomes readable when the child ends
}

void ChildProcess::Kill() {
  if (!reaped_ && ::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) != 0 && errno != ESRCH) {
    CLOG(WARNING) << "pidfd_send_signal: " << std::strerror(errno);
  }
  KillGroup();
}

void ChildProcess::KillGroup() {
  if (group_ && !reaped_ && ::kill(-pid_, SIGKILL) != 0 && errno != ESRCH) {
    CLOG(WARNING) << "kill of the process group: " << std::strerror(errno);
  }
}

void ChildProcess::Terminate() {
  if (reaped_) {
    return;
  }
  Kill();
  int status = 0;
  rusage usage{};
  Reap(status, usage);
}

void ChildProcess::Reap(int& status, rusage& usage) {
  status = 0;
  usage = rusage{};
  if (reaped_) {
    return;
  }
  // What an ended child left in its group goes with it.
  if (!Running()) {
    KillGroup();
  }
  while (::wait4(pid_, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      // No status to read (SIGCHLD ignored, or reaped elsewhere): never a clean exit.
      CLOG(WARNING) << "wait4: " << std::strerror(errno);
      status = W_EXITCODE(kUnknownEnd, 0);
      break;
    }
  }
  reaped_ = true;
}

}  // namespace platform
