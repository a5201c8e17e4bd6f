#pragma once

#include <sys/resource.h>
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
  // The same with `descriptors` as its only descriptors (Process::StartWithDescriptors); with
  // `ownGroup`, as the leader of a process group of its own, which Kill ends whole and which is
  // ended when the child is reaped after it ended, so that nothing it started outlives it.
  static std::unique_ptr<ChildProcess> Start(const std::string& program, const std::vector<std::string>& arguments,
                                             const std::vector<int>& descriptors, bool ownGroup = false);

  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // True while the child has not ended.
  bool Running() const;
  // Readable (poll) once the child has ended.
  int EndDescriptor() const { return pidfd_; }
  // Sends the child SIGKILL through its pidfd, without waiting for it.
  void Kill();
  // Ends the child (Kill) and reaps it.
  void Terminate();
  // The exit code Reap gives when the child's end cannot be read.
  static constexpr int kUnknownEnd = 127;
  // Waits for the child to end and reaps it: its wait status and the resources it used.
  void Reap(int& status, rusage& usage);

 private:
  ChildProcess(pid_t pid, int pidfd, bool group) : pid_(pid), pidfd_(pidfd), group_(group) {}
  static std::unique_ptr<ChildProcess> Hold(pid_t pid, bool group = false);
  // SIGKILL to the child's group; only while the child is not reaped, which keeps the group's id ours.
  void KillGroup();

  pid_t pid_;
  int pidfd_;
  bool group_;
  bool reaped_ = false;
};

}  // namespace platform
