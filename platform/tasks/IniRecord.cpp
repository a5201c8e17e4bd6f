#include "platform/tasks/IniRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/ini/IniFile.h"

namespace platform {

bool IniRecord::Replace(const std::string& path, const std::string& section, const Fields& fields) {
  std::string temp = (std::filesystem::path(path).parent_path() / ".new.XXXXXX").string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  bool ok = ::fchmod(fd, 0644) == 0;
  ::close(fd);
  for (const auto& [key, value] : fields) {
    ok = ok && IniFile::WriteString(temp, section, key, value);
  }
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
