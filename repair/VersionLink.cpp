#include "repair/VersionLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/log/Log.h"

namespace {

constexpr char kLinkName[] = "LatestVersion";

}  // namespace

bool VersionLink::ReplaceLatestVersionLink(const std::string& installRoot, const std::string& versionFolderName) {
  const std::string link = installRoot + "/" + kLinkName;
  struct stat info {};
  if (::lstat(link.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
    CLOG(WARNING) << link << " is not a link; left as it is";
    return false;
  }
  const std::string fresh = link + ".new." + std::to_string(::getpid());
  ::unlink(fresh.c_str());
  if (::symlink(versionFolderName.c_str(), fresh.c_str()) != 0) {
    CLOG(WARNING) << "cannot make " << fresh << ", errno " << errno;
    return false;
  }
  if (::rename(fresh.c_str(), link.c_str()) != 0) {
    CLOG(WARNING) << "cannot replace " << link << ", errno " << errno;
    ::unlink(fresh.c_str());
    return false;
  }
  CLOG(INFO) << link << " -> " << versionFolderName;
  return true;
}
