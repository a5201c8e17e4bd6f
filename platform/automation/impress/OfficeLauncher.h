#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform::automation {

// Runs the office's program to have this user's office listen on a UNO pipe. LibreOffice keeps one
// office per user profile: a start while one runs on the profile hands the request over to it and
// ends at once; a start without one becomes an office of its own. So the program starts one only
// while the user's office runs (it answers on its single-instance pipe), and an office that
// nevertheless came of a start (the user's ended meanwhile) is this program's, in a process group of
// its own: never the teacher's. Each start leads a process group of its own, and what it left (the
// office's own process, its children) is known by that group however its leader ended. One thread
// at a time.
class OfficeLauncher {
 public:
  // `socketFolder`: where the office keeps its pipes' sockets (OfficePipe::SocketFolder()).
  OfficeLauncher(std::string soffice, std::vector<std::string> officeArgs, std::string socketFolder);
  ~OfficeLauncher();
  OfficeLauncher(const OfficeLauncher&) = delete;
  OfficeLauncher& operator=(const OfficeLauncher&) = delete;

  // An office of this user answers on its single-instance pipe, on the profile the office arguments
  // name (none: the default one): the pipe named after that profile, or one whose process's command
  // line names it.
  bool UserOfficeRuns() const;
  // Runs the office's program with `--accept` for the pipe; false when it cannot be started.
  bool AskToListen(const std::string& pipe);
  // One of the starts became the office that answers on the single-instance pipe: an office of this
  // program's (a start that hands its request over ends by itself).
  bool StartedOfficeRuns();
  // Ends every process the starts left, each group whole, and waits a while for them to go; the
  // group of the office of this program's stays when `keepOffice`.
  void EndStarted(bool keepOffice);

 private:
  // Calls `take` with each process of this user that answers on an office's single-instance pipe
  // and that pipe's name ("SingleOfficeIPC_..."), until it returns true; whether one did.
  bool AnyOffice(const std::function<bool(pid_t, const std::string&)>& take) const;
  // The group of the start that became the office on the single-instance pipe; 0 without one.
  pid_t OfficeGroup() const;
  // Collects the starts' processes that ended and forgets the groups none of whose processes lives.
  void Collect();
  // Signals every group in `groups` and waits until `bound` for them to go; the groups left.
  std::vector<pid_t> Signal(std::vector<pid_t> groups, int signal, std::chrono::milliseconds bound);

  std::string soffice_;
  std::vector<std::string> officeArgs_;
  std::string socketFolder_;
  std::vector<pid_t> groups_;  // the starts' process groups (each led by its start) while a process of theirs lives
};

}  // namespace platform::automation
