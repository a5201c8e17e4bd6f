#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {

// A program this process started and holds by a pidfd, so that ending it can never hit another
// process that reused its pid. The child is reaped when it is ended or when the object goes.
// One thread at a time.
class ChildProcess {
 public:
  // Starts `program` (an absolute path) with `arguments`; null when it cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::string& program, const std::vector<std::string>& arguments);

  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // True while the child has not ended.
  bool Running() const;
  // Ends the child (SIGKILL through its pidfd) and reaps it.
  void Terminate();

 private:
  ChildProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  void Reap();

  pid_t pid_;
  int pidfd_;
  bool reaped_ = false;
};

}  // namespace platform
