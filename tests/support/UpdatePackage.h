#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/utils/CommonUtils.h"
#include "core/utils/VersionMarker.h"

namespace corvane::test {

// The test programs of one folder share the update-info file beside them ("VeskUpdateInfo.txt"):
// a case that uses it holds this lock while it runs.
class UpdateInfoFileLock {
 public:
  UpdateInfoFileLock()
      : fd_(::open((CommonUtils::GetModuleDirectory() + "/VeskUpdateInfo.txt.test-lock").c_str(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~UpdateInfoFileLock() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  UpdateInfoFileLock(const UpdateInfoFileLock&) = delete;
  UpdateInfoFileLock& operator=(const UpdateInfoFileLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// An installer in `folder` that carries `version` and touches `mark` when it runs; its path.
inline std::string MakeUpdatePackage(const std::filesystem::path& folder, const std::string& version,
                                     const std::string& mark) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  const std::string path = (folder / "package.deb").string();
  std::ofstream script(path, std::ios::binary);
  script << "#!/bin/sh\ntouch '" << mark << "'\nexit 0\n# " << CORVANE_VERSION_MARKER_PREFIX << version << '\0'
         << "\n";
  script.close();
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return path;
}

}  // namespace corvane::test
