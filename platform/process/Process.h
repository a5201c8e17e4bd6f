#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
  uint32_t pid = 0;
  std::string exeName;  // the executable's file name, e.g. "Corvane"
  uid_t owner = static_cast<uid_t>(-1);  // the user it runs as; -1 when it could not be read
};

// Processes: the running list from /proc, start with an argument vector, timed wait, kill.
class Process {
 public:
  enum class WaitResult { kExited, kTimedOut, kFailed };

  // Every process whose executable name can be read.
  static std::vector<ProcessEntry> List();
  // The same list; false when it may be incomplete because /proc or a process's name could not be
  // read for lack of descriptors (a process missing from it may be running).
  static bool TryList(std::vector<ProcessEntry>& entries);

  // Starts `program` (an absolute path; never looked up on the search path and never given to a
  // shell) with `arguments` after argv[0]. Standard input is /dev/null; output is inherited.
  // False when it cannot be started.
  static bool Start(const std::string& program, const std::vector<std::string>& arguments, pid_t& pid);
  // The same, with `environment` ("NAME=value" each) set in the program's environment on top of
  // ours; a name given there replaces our value.
  static bool Start(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, pid_t& pid);

  // Starts `program` as Start does, in `workingDirectory` and as the leader of a process group of
  // its own, so that KillGroup also reaches whatever it starts in turn.
  static bool StartInGroup(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& workingDirectory, pid_t& pid);

  // Starts `program` as Start does with `descriptors` as its descriptors 0, 1, 2...: descriptor i is
  // a duplicate of descriptors[i] (-1: /dev/null), and it inherits no other descriptor of ours.
  // With `ownGroup`, as the leader of a process group of its own (KillGroup).
  static bool StartWithDescriptors(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::vector<int>& descriptors, pid_t& pid, bool ownGroup = false);

  // Starts `program` as StartInGroup does in our working directory, with `environment` as Start
  // takes it and its standard output and error into `output` (a descriptor of ours, such as a pipe's
  // write end, which the caller closes afterwards).
  static bool StartInGroupWithOutput(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment, int output, pid_t& pid);

  // Starts `program` as a daemon: in `workingDirectory`, in a session of its own, with standard
  // input, output and error on /dev/null, so that it keeps no terminal and no pipe of its starter
  // open (an installer reading its scripts' output to the end would otherwise wait for the daemon).
  static bool StartDaemon(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingDirectory, pid_t& pid);

  // Replaces this process by `program` (an absolute path, never looked up) with `arguments` after
  // argv[0], keeping its process id, session, environment and standard input, output and error;
  // every other descriptor is closed first and no signal stays blocked or ignored. Returns, false,
  // only when the program could not be run; the process has then lost those descriptors.
  static bool ReplaceSelf(const std::string& program, const std::vector<std::string>& arguments);

  // Waits for a child started by Start. A negative time-out waits without limit. `exitCode` is
  // the exit status, or 128 + the signal that ended it.
  static WaitResult Wait(pid_t pid, long timeoutMs, int& exitCode);

  // Sends `signal` to the process; true when it was delivered.
  static bool Kill(uint32_t pid, int signal);

  // Sends `signal` to every process of the group that `leader` (started by StartInGroup) leads.
  static bool KillGroup(pid_t leader, int signal);

  // Equal executable names: without regard to case, and a trailing ".exe" on either side ignored.
  static bool SameExecutableName(const std::string& a, const std::string& b);

 private:
  enum class Detach { kNone, kGroup, kDaemon };
  // An empty `workingDirectory` keeps ours; a negative `output` keeps our standard output and error
  // (a daemon's go to /dev/null); `descriptors`, when given, are all the program gets.
  static bool Spawn(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& workingDirectory,
                    Detach detach, pid_t& pid, int output = -1, const std::vector<int>* descriptors = nullptr);
};

}  // namespace platform
