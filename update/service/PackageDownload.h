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
  // (nothing left behind).
  static std::string DownloadToDirectory(const std::string& url, const std::string& folder);

 private:
  static bool Fetch(const UpdateInfo& info, const std::string& folder, const std::string& dest);
};
