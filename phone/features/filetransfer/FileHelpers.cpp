#include "phone/features/filetransfer/FileHelpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vesk {

int FileExists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? 0 : -2;
}

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : -1; }

int CheckPathExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? 0 : -1;
}

int64_t GetLastErrorCode() { return errno; }

}  // namespace vesk
