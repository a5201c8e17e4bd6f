#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/mutex/NamedMutex.h"
#include "platform/paths/KnownFolders.h"

namespace corvane::test {

// A process of another local account that tries to take a named mutex, and holds it when it could,
// until this object ends. It runs as `uid` with `gid` as its only group and umask 077 (the narrowest
// a user may have). Needs root.
class OtherUsersMutex {
 public:
  enum class Outcome { kRefused, kHeld, kHeldElsewhere };

  OtherUsersMutex(const std::string& name, uid_t uid, gid_t gid) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) {
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release_[1]);
      char outcome = 'x';
      platform::NamedMutex mutex;  // held until the process ends
      if (::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0) {
        ::umask(077);
        outcome = !mutex.Create(name) ? 'r' : mutex.AlreadyExists() ? 'e' : 'h';
      }
      (void)!::write(ready[1], &outcome, 1);
      char byte;
      (void)!::read(release_[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    release_[0] = -1;
    char outcome = 0;
    if (pid_ > 0 && ::read(ready[0], &outcome, 1) == 1) {
      outcome_ = outcome == 'h' ? Outcome::kHeld : outcome == 'e' ? Outcome::kHeldElsewhere : Outcome::kRefused;
      started_ = outcome != 'x';
    }
    ::close(ready[0]);
  }
  ~OtherUsersMutex() {
    if (release_[1] >= 0) {
      // A byte, not the pipe's end: a process forked later holds a copy of this end too.
      (void)!::write(release_[1], "x", 1);
      ::close(release_[1]);
    }
    if (pid_ > 0) {
      ::waitpid(pid_, nullptr, 0);
    }
  }
  OtherUsersMutex(const OtherUsersMutex&) = delete;
  OtherUsersMutex& operator=(const OtherUsersMutex&) = delete;

  // Makes the machine's lock folder as the installation does (scripts/setup-machine.sh, with
  // `group` as the product's group); and lets other users walk down to it through the test roots (a
  // case run again in a namespace of its own has its test root inside the first one's). False when
  // the installation's script failed.
  static bool InstallMachineLockFolder(const std::string& group) {
    const std::filesystem::path root = platform::KnownFolders::SystemRoot();
    const std::string command =
        "CORVANE_GROUP='" + group + "' " CORVANE_SOURCE_DIR "/scripts/setup-machine.sh >/dev/null";
    if (std::system(command.c_str()) != 0) {
      return false;
    }
    for (std::filesystem::path at = root; at.string().find("/corvane-test-") != std::string::npos;
         at = at.parent_path()) {
      struct stat info {};
      if (::stat(at.c_str(), &info) == 0) {
        ::chmod(at.c_str(), (info.st_mode & 07777) | 0711);
      }
    }
    return true;
  }

  // False when the process could not be made or could not become the other account.
  bool Started() const { return started_; }
  Outcome Result() const { return outcome_; }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool started_ = false;
  Outcome outcome_ = Outcome::kRefused;
};

}  // namespace corvane::test
