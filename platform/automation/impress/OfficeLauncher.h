#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::automation {

// Runs the office's program to have this user's office listen on a UNO pipe. LibreOffice keeps one
// office per user profile: a start while one runs on the profile hands the request over to it and
// ends at once; a start without one becomes an office of its own. So the program starts one only
// while the user's office runs (it answers on its single-instance pipe), and an office that
// nevertheless came of a start (the user's ended meanwhile) is this program's, in a process group of
// its own: never the teacher's. One thread at a time.
class OfficeLauncher {
 public:
  // `socketFolder`: where the office keeps its pipes' sockets (OfficePipe::SocketFolder()).
  OfficeLauncher(std::string soffice, std::vector<std::string> officeArgs, std::string socketFolder);
  ~OfficeLauncher();
  OfficeLauncher(const OfficeLauncher&) = delete;
  OfficeLauncher& operator=(const OfficeLauncher&) = delete;

  // An office of this user answers on its single-instance pipe, on the profile the office arguments
  // name (none: the default one) as far as its command line shows.
  bool UserOfficeRuns() const;
  // Runs the office's program with `--accept` for the pipe; false when it cannot be started.
  bool AskToListen(const std::string& pipe);
  // The last start became the office that answers on the single-instance pipe: an office of this
  // program's (a start that hands its request over ends by itself).
  bool StartedOfficeRuns();
  // Ends the office this program started (its whole process group) and waits a while for it.
  void EndStartedOffice();

 private:
  // Calls `take` with each process of this user that answers on an office's single-instance pipe,
  // until it returns true; whether one did.
  bool AnyOffice(const std::function<bool(pid_t)>& take) const;
  // Collects a start that ended; true while it runs.
  bool Reap(bool wait);

  std::string soffice_;
  std::vector<std::string> officeArgs_;
  std::string socketFolder_;
  pid_t started_ = 0;  // the last start, a process group's leader, until it is collected
};

}  // namespace platform::automation
