#pragma once

#include <string>

namespace platform {

// Windows' named mutex created with its creator as owner (CreateMutexW with bInitialOwner TRUE), as
// an flock on a lock file: a plain name is local to the user's session (the runtime folder), a name
// with the prefix "Global\" is machine-wide (the folder "mutexes" of the machine root). An
// installation makes that folder root's, with the product's group and closed to others, so that
// only the product's users can take a machine-wide mutex; without it (a build run from its source
// tree) any account can, and the first use logs so. The lock ends with the handle, also when the
// process dies. One object is one handle, owned by one thread at a time.
class NamedMutex {
 public:
  NamedMutex() = default;
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  ~NamedMutex();

  // False when no handle could be made (a bad name, no lock folder). True otherwise: either this
  // handle now owns the mutex, or AlreadyExists() tells that another handle (of this or another
  // process) holds it, and this one owns nothing.
  bool Create(const std::string& name);
  // GetLastError() == ERROR_ALREADY_EXISTS after Create.
  bool AlreadyExists() const { return alreadyExists_; }
  // CloseHandle: gives the mutex up. Safe to call more than once.
  void Close();

  // The lock file standing for `name`; empty for a name that cannot be one.
  static std::string LockFilePath(const std::string& name);

 private:
  int fd_ = -1;
  bool alreadyExists_ = false;
};

}  // namespace platform
