#pragma once

#include <chrono>
#include <string>

namespace platform {

// An exclusive lock for the writers of one folder's files (the INI files, the firewall rule store),
// so that two programs of the product changing one file never lose each other's changes. It is an
// flock on a lock file named after the folder, in a lock folder only this account can enter (root's
// below the machine root, a user's in the user's runtime folder), never on anything another account
// can open: nobody else can hold it to stop a writer. Writers under one account take turns; one
// that waits longer than its bound gives up (Held false), and both the wait and the giving up are
// said in the log. Where no private lock folder can be made the writer goes on unlocked, logged.
// One object, one thread.
class FolderWriteLock {
 public:
  static constexpr std::chrono::seconds kWait{10};

  explicit FolderWriteLock(const std::string& folder, std::chrono::milliseconds wait = kWait);
  ~FolderWriteLock();
  FolderWriteLock(const FolderWriteLock&) = delete;
  FolderWriteLock& operator=(const FolderWriteLock&) = delete;

  // False when another writer held the lock for longer than the wait.
  bool Held() const { return held_; }

  // The lock file of `folder` for this account; empty when no private lock folder can be made.
  static std::string LockFilePath(const std::string& folder);

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace platform
