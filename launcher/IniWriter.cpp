#include "launcher/IniWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "core/utils/CommonUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"

namespace {

// The missing parent folders, then the file itself, empty; an existing file is left as it is.
bool EnsureFileCreatable(const std::string& path) {
  if (!platform::KnownFolders::EnsureDirectory(std::filesystem::path(path).parent_path().string())) {
    return false;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace

bool IniWriter::WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                               const std::string& value) {
  const std::string path = CommonUtils::ResolveModulePath(file);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !EnsureFileCreatable(path)) {
    CLOG(WARNING) << "cannot create " << path << ", errno " << errno;
    return false;
  }
  const bool written = platform::IniFile::WriteString(path, section, key, value);
  CLOG(INFO) << path << " [" << section << "] " << key << "=" << value << (written ? "" : " not written");
  return written;
}

bool IniWriter::WriteIniValue(const std::string& file, const std::string& section, const std::string& key,
                              bool value) {
  return WriteIniString(file, section, key, value ? "1" : "0");
}
