#include "update/service/packages/DeltaArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "core/analytics/UserAnalytics.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/paths/SafePath.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUnzipSuccessEvent[] = "VU_Package_Unzip_Success";
constexpr char kUnzipFailureEvent[] = "VU_Package_Unzip_Failure";
constexpr size_t kMaxEntryName = 4096;
constexpr int kMadeOnUnix = 3;

// The entry's path below the work folder; false for a name that could leave it.
bool EntryPath(const std::string& name, fs::path& relative) {
  if (name.empty() || name.front() == '/') {
    return false;
  }
  std::istringstream elements(name.back() == '/' ? name.substr(0, name.size() - 1) : name);
  std::string element;
  while (std::getline(elements, element, '/')) {
    if (!platform::SafePath::IsPlainName(element)) {
      return false;
    }
    relative /= element;
  }
  return !relative.empty();
}

bool IsLink(const unz_file_info64& info) {
  const int madeOn = static_cast<int>(info.version >> 8);
  return madeOn == kMadeOnUnix && S_ISLNK(static_cast<mode_t>(info.external_fa >> 16));
}

bool WriteEntry(unzFile archive, const fs::path& target) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) {
    return false;
  }
  // The unpacked files' modes are copied into the new version folder: 0644 whatever umask the
  // service was started with.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool written = fd >= 0 && ::fchmod(fd, 0644) == 0;
  std::vector<char> buffer(64 * 1024);
  int read = 0;
  while (written && (read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    written = ::write(fd, buffer.data(), static_cast<size_t>(read)) == read;
  }
  // A wrong checksum or a short entry shows at the close.
  const bool closed = unzCloseCurrentFile(archive) == UNZ_OK;
  if (fd >= 0 && ::close(fd) != 0) {
    written = false;
  }
  return written && read == 0 && closed;
}

bool ExtractCurrent(unzFile archive, const fs::path& workFolder) {
  unz_file_info64 info{};
  std::vector<char> name(kMaxEntryName + 1, '\0');
  if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(kMaxEntryName), nullptr, 0, nullptr,
                              0) != UNZ_OK ||
      info.size_filename > kMaxEntryName) {
    CLOG(ERROR) << "unreadable entry in the delta archive";
    return false;
  }
  const std::string entry(name.data());
  fs::path relative;
  if (entry.size() != info.size_filename || !EntryPath(entry, relative) || IsLink(info)) {
    CLOG(ERROR) << "refused entry of the delta archive: " << entry.substr(0, 200);
    return false;
  }
  const fs::path target = workFolder / relative;
  if (entry.back() == '/') {
    return platform::KnownFolders::EnsureDirectory(target.string(), 0755);
  }
  if (!platform::KnownFolders::EnsureDirectory(target.parent_path().string(), 0755) || !WriteEntry(archive, target)) {
    CLOG(ERROR) << "cannot unpack " << entry << " of the delta archive";
    return false;
  }
  return true;
}

}  // namespace

bool DeltaArchive::UnZip(const std::string& workFolder) {
  const std::string archivePath = workFolder + ".zip";
  unzFile archive = unzOpen64(archivePath.c_str());
  if (archive == nullptr) {
    CLOG(ERROR) << "cannot open the delta archive " << archivePath;
    UserAnalytics::Accumulate(kUnzipFailureEvent, "");
    return false;
  }
  UserAnalytics::Accumulate(kUnzipSuccessEvent, "");
  std::error_code ec;
  fs::remove_all(workFolder, ec);
  bool ok = !fs::exists(workFolder, ec) && platform::KnownFolders::EnsureDirectory(workFolder, 0755);
  int step = ok ? unzGoToFirstFile(archive) : UNZ_OK;
  while (ok && step == UNZ_OK) {
    ok = ExtractCurrent(archive, workFolder);
    step = ok ? unzGoToNextFile(archive) : UNZ_OK;
  }
  unzClose(archive);
  return ok && step == UNZ_END_OF_LIST_OF_FILE;
}
