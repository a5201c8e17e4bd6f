#pragma once

#include <string>

#include "update/service/UpdateInfo.h"

// Fetches a package from the cloud into the application's download folder. A package gets its
// name only once it is complete and its digest matches: until then it is a private temporary file
// of that folder, so a partial or wrong file never carries a package name. Blocks its thread; any
// thread.
class PackageDownload {
 public:
  static constexpr int kAttempts = 10;
  // How the temporary file of a download in progress begins.
  static constexpr char kPartialPrefix[] = ".download-";

  // Downloads info.downloadUrl as `fileName` (a plain name) into the download folder of `appKey`
  // and sets `path` to it. Tries up to kAttempts times, the RetryPauseSeconds setting apart; a
  // package already there with the right digest is kept. Reports the usage events
  // "VU_Package_Download_Request", then "..._Success" or "..._Failure" once.
  static bool DownloadFromCirrova(const UpdateInfo& info, const std::string& fileName, std::string& path,
                                  const std::string& appKey);
  // Downloads `url` into a new temporary file (0600) of `folder`; its path, or empty on failure
  // (nothing left behind). `fromLan`: a plain http url of an upper update service.
  static std::string DownloadToDirectory(const std::string& url, const std::string& folder, bool fromLan = false);
  // One plain http download from an upper update service's package web server into `folder` as
  // `fileName` (a plain name), which it takes only when its digest is `md5`. Not retried.
  static bool DownloadFromUpper(const std::string& url, const std::string& folder, const std::string& fileName,
                                const std::string& md5);

 private:
  static bool Fetch(const UpdateInfo& info, const std::string& folder, const std::string& dest);
  // Gives the downloaded `temporary` the name `dest` when its digest is `md5`; deletes it otherwise.
  static bool NameChecked(const std::string& temporary, const std::string& md5, const std::string& dest);
};
