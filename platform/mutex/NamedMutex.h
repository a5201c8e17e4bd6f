#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// Windows' named mutex created with its creator as owner (CreateMutexW with bInitialOwner TRUE), as
// an flock on a lock file: a plain name is local to the user's session (the runtime folder), a name
// with the prefix "Global\" is machine-wide (the folder "mutexes" of the machine root). An
// installation makes that folder root's, with the product's group and closed to others, so that
// only the product's users can take a machine-wide mutex; without it (a build run from its source
// tree) any account can, and the first use logs so. The lock ends with the handle, also when the
// process dies. One object is one handle, owned by one thread at a time.
//
// Opening a lock file never follows a link and never waits (a FIFO in its place is refused), and
// only a plain file counts. Root is never held up by a lock another account can take: it makes its
// lock files itself, for itself alone (0600), and only in a folder nobody else can write; it uses
// one it did not make only when nobody but root can open it, or when it is the installation's lock
// of the product's group (root's, that group's, in the guarded folder). Any other file leaves root
// without the mutex (Create fails, logged), never stopped by it.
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

  // An installation's lock folder: root's, closed to others (the product's group may read it).
  static bool Guarded(const struct stat& folder);

 private:
  // The lock file `file` in the open folder, opened as this process may use it; -1 when it cannot.
  static int OpenLockFile(int folder, const std::string& file, bool global);
  // Whether root may take the lock `file` in `folder`: nobody outside the product's group can open it.
  static bool RootMayLock(const struct stat& file, const struct stat& folder, bool guarded);

  int fd_ = -1;
  bool alreadyExists_ = false;
};

}  // namespace platform
