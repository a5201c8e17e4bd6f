#include "update/service/packages/PackageDownload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/analytics/UserAnalytics.h"
#include "platform/log/Log.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/UpdateStop.h"
#include "update/service/cloud/PackageSignature.h"
#include "update/service/cloud/VeskUpdate.h"
#include "update/service/common/ServiceFiles.h"
#include "update/service/common/VeskUpdateSettings.h"
#include "update/service/packages/PackageCheck.h"

namespace {

constexpr char kRequestEvent[] = "VU_Package_Download_Request";
constexpr char kSuccessEvent[] = "VU_Package_Download_Success";
constexpr char kFailureEvent[] = "VU_Package_Download_Failure";

}  // namespace

std::string PackageDownload::DownloadToDirectory(const std::string& url, const std::string& folder, bool fromLan,
                                                 long seconds) {
  if (url.empty()) {
    return std::string();
  }
  std::string name = folder + "/" + kPartialPrefix + "XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) {
    CLOG(ERROR) << "open file stream error, url:" << url.substr(0, 300) << ", fileDirPath:" << folder
                << ", errno " << errno;
    return std::string();
  }
  name = buffer.data();
  const bool ok = VeskUpdate::DownloadFile(url, fd, fromLan, seconds);
  if (::close(fd) != 0 || !ok) {
    ::unlink(name.c_str());
    return std::string();
  }
  return name;
}

bool PackageDownload::DownloadFromCirrova(const UpdateInfo& info, const std::string& fileName, std::string& path,
                                          const std::string& appKey) {
  UserAnalytics::Accumulate(kRequestEvent, "");
  const std::string folder = AppConfigFile::AppDownloadFolder(appKey);
  const bool ok = !folder.empty() && ServiceFiles::IsPlainName(fileName) && ServiceFiles::CreateDirectoryIfMissing(folder) &&
                  Fetch(info, folder, folder + "/" + fileName);
  if (!ok) {
    CLOG(ERROR) << "Download file failed: " << fileName.substr(0, 300) << " of " << appKey.substr(0, 100);
    UserAnalytics::Accumulate(kFailureEvent, "");
    return false;
  }
  path = folder + "/" + fileName;
  UserAnalytics::Accumulate(kSuccessEvent, "");
  return true;
}

bool PackageDownload::Fetch(const UpdateInfo& info, const std::string& folder, const std::string& dest) {
  CLOG(INFO) << "Download file dest Path: " << dest;
  if (PackageCheck::CheckFileExist(dest, info.fileMd5, true)) {
    CLOG(INFO) << "Download file exist, download exit!";
    return true;
  }
  std::string temporary;
  // However slowly a server sends, the download ends: its cycle holds its owner's other downloads.
  const long bound = VeskUpdateSettings::DownloadSeconds();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(bound);
  for (int attempt = 0; attempt < kAttempts && temporary.empty() && !UpdateStop::IsRequested(); ++attempt) {
    if (attempt > 0 && UpdateStop::WaitFor(std::chrono::seconds(VeskUpdateSettings::RetryPauseSeconds()))) {
      break;
    }
    const long left = static_cast<long>(
        std::chrono::ceil<std::chrono::seconds>(end - std::chrono::steady_clock::now()).count());
    if (left <= 0) {
      CLOG(WARNING) << "Download file: not done within " << bound << " s, given up";
      break;
    }
    CLOG(INFO) << "Begin Download file:" << dest << " | times:" << attempt;
    temporary = DownloadToDirectory(info.downloadUrl, folder, false, left);
    if (temporary.empty()) {
      CLOG(WARNING) << "Download file: download faild.";
    }
  }
  std::string signature;
  if (temporary.empty() || !SignatureFor(info.downloadUrl, false, temporary, signature)) {
    return false;
  }
  return NameChecked(temporary, info.fileMd5, dest, signature);
}

bool PackageDownload::DownloadFromUpper(const std::string& url, const std::string& folder, const std::string& fileName,
                                        const std::string& md5) {
  if (VeskUpdateSettings::PackageKeyFile().empty()) {
    CLOG(ERROR) << "no PackageKeyFile in the service's settings: a package from the upper service cannot be "
                << "verified and is not taken: " << url.substr(0, 300);
    return false;
  }
  if (!ServiceFiles::IsPlainName(fileName) || !ServiceFiles::CreateDirectoryIfMissing(folder)) {
    return false;
  }
  const std::string temporary = DownloadToDirectory(url, folder, true, VeskUpdateSettings::DownloadSeconds());
  std::string signature;
  if (temporary.empty() || !SignatureFor(url, true, temporary, signature)) {
    return false;
  }
  return NameChecked(temporary, md5, folder + "/" + fileName, signature);
}

bool PackageDownload::SignatureFor(const std::string& url, bool fromLan, const std::string& temporary,
                                   std::string& signature) {
  const std::string keyFile = VeskUpdateSettings::PackageKeyFile();
  const bool fetched = VeskUpdate::PullSignature(PackageSignature::UrlFor(url), signature, fromLan);
  if (!fetched) {
    signature.clear();
  }
  if (keyFile.empty()) {
    CLOG(INFO) << (fetched ? "no package key set: the signature is kept unchecked for lower services"
                           : "no signature beside the package, and no package key set: taken on TLS alone");
    return true;
  }
  if (fetched && PackageSignature::Verify(temporary, signature, keyFile)) {
    return true;
  }
  CLOG(ERROR) << (fetched ? "refused, the signature does not hold: " : "refused, no signature beside the package: ")
              << url.substr(0, 300);
  ::unlink(temporary.c_str());
  return false;
}

bool PackageDownload::KeepSignature(const std::string& dest, const std::string& signature) {
  const std::string path = PackageSignature::FileFor(dest);
  if (signature.empty()) {
    return std::remove(path.c_str()) == 0 || errno == ENOENT;
  }
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  const bool written = fd >= 0 && ::write(fd, signature.data(), signature.size()) ==
                                      static_cast<ssize_t>(signature.size());
  if (fd < 0 || ::close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    CLOG(ERROR) << "cannot keep the signature " << path << ", errno " << errno;
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool PackageDownload::NameChecked(const std::string& temporary, const std::string& md5, const std::string& dest,
                                  const std::string& signature) {
  if (!PackageCheck::CheckFileExist(temporary, md5, true)) {
    CLOG(ERROR) << "Download file: file not exist or MD5 is error.";
    return false;
  }
  if (!KeepSignature(dest, signature) || ::chmod(temporary.c_str(), 0755) != 0 ||
      std::rename(temporary.c_str(), dest.c_str()) != 0) {
    CLOG(ERROR) << "cannot give the package its name: " << dest << ", errno " << errno;
    ::unlink(temporary.c_str());
    return false;
  }
  CLOG(INFO) << "Download file success:" << dest;
  return true;
}
