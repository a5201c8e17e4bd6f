#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestRoot.h"

namespace corvane::test {

// Another local user, played by "nobody": what it can read of this user's files. Needs root (to
// change user) and setpriv; tests skip otherwise.
class OtherUser {
 public:
  static bool Available() { return ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0; }

  // Lets other users walk from the test root down to `folder` (as into a usual home), so that only
  // the modes of what the program made decide what they can see.
  static void OpenTestRootPath(const std::filesystem::path& folder) {
    const std::filesystem::path root = TestRoot();
    for (std::filesystem::path at = folder; at.string().rfind(root.string(), 0) == 0; at = at.parent_path()) {
      struct stat info {};
      if (::stat(at.c_str(), &info) == 0) {
        ::chmod(at.c_str(), (info.st_mode & 07777) | 0711);
      }
      if (at == root) {
        break;
      }
    }
  }

  // True when "nobody" can read the file or list the folder.
  static bool CanRead(const std::filesystem::path& path) {
    const std::string command = std::filesystem::is_directory(path) ? "/bin/ls" : "/bin/cat";
    const std::string line = "/usr/bin/setpriv --reuid=nobody --regid=nogroup --clear-groups " + command + " '" +
                             path.string() + "' >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
  }
};

}  // namespace corvane::test
