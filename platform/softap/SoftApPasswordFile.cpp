#include "platform/softap/SoftApPasswordFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/log/Log.h"

namespace platform {

SoftApPasswordFile::SoftApPasswordFile(const std::string& password) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    folder = "/tmp";
  }
  std::string path = (folder / "corvane-softap-XXXXXX").string();
  const int fd = ::mkstemp(path.data());  // 0600, a name nobody could foresee
  if (fd < 0) {
    CLOG(ERROR) << "cannot create a password file in " << path;
    return;
  }
  const std::string text = "802-11-wireless-security.psk:" + password + "\n";
  const bool written = ::fchmod(fd, 0600) == 0 &&
                       ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written) {
    CLOG(ERROR) << "cannot write the password file";
    ::unlink(path.c_str());
    return;
  }
  path_ = path;
}

SoftApPasswordFile::~SoftApPasswordFile() {
  if (!path_.empty()) {
    ::unlink(path_.c_str());
  }
}

}  // namespace platform
