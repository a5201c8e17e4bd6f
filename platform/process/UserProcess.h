#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Work done on behalf of another user by a root process: a child drops to that user's groups, group
// and user id before it touches anything, so files it makes belong to the user and root never
// writes into a user's folder. Any thread of a process that forks safely (the launcher's).
class UserProcess {
 public:
  // Runs `work` in such a child and waits for it; true when the child could drop its rights and
  // `work` returned true. `uid` must have an entry in the password database.
  static bool Run(uid_t uid, const std::function<bool()>& work);
  // Starts `program` (an absolute path) with `arguments` after argv[0] in such a child, with HOME,
  // USER and LOGNAME of that user; the caller reaps it. False when it cannot be started.
  static bool Start(uid_t uid, const std::string& program, const std::vector<std::string>& arguments, pid_t& pid);
  // The user's home folder from the password database; empty when the user has none.
  static std::string Home(uid_t uid);
};

}  // namespace platform
