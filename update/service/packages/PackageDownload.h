#pragma once

#include <string>

#include "update/service/apps/UpdateInfo.h"

// Fetches a package from the cloud or from an upper update service into the application's
// download folder. A package gets its name only once it is complete, its digest matches and, where
// one is needed, its signature holds (PackageSignature): until then it is a private temporary
// file of that folder, so a partial, wrong or forged file never carries a package name. The
// signature fetched with it is kept beside it as "<name>.sig". Blocks its thread; any thread.
class PackageDownload {
 public:
  static constexpr int kAttempts = 10;
  // How the temporary file of a download in progress begins.
  static constexpr char kPartialPrefix[] = ".download-";

  // Downloads info.downloadUrl as `fileName` (a plain name) into the download folder of `appKey`
  // and sets `path` to it. Tries up to kAttempts times, the RetryPauseSeconds setting apart, all
  // within the DownloadSeconds setting; a package already there with the right digest is kept. Reports the usage events
  // "VU_Package_Download_Request", then "..._Success" or "..._Failure" once.
  static bool DownloadFromCirrova(const UpdateInfo& info, const std::string& fileName, std::string& path,
                                  const std::string& appKey);
  // Downloads `url` into a new temporary file (0600) of `folder` within `seconds`; its path, or
  // empty on failure (nothing left behind). `fromLan`: a plain http url of an upper update service.
  static std::string DownloadToDirectory(const std::string& url, const std::string& folder, bool fromLan,
                                         long seconds);
  // One plain http download from an upper update service's package web server into `folder` as
  // `fileName` (a plain name), with its signature from `url` + ".sig". The upper service and the
  // network are not trusted: the package is taken only when the PackageKeyFile setting names a key
  // and the signature is that key's, and when its digest is `md5`. Not retried; within the
  // DownloadSeconds setting.
  static bool DownloadFromUpper(const std::string& url, const std::string& folder, const std::string& fileName,
                                const std::string& md5);

 private:
  static bool Fetch(const UpdateInfo& info, const std::string& folder, const std::string& dest);
  // The signature of the package at `url` for the downloaded `temporary` into `signature`. With a
  // package key set it must be that key's; without one (the cloud only, over TLS) it is passed on
  // unchecked when there is one. False when the package may not be taken.
  static bool SignatureFor(const std::string& url, bool fromLan, const std::string& temporary,
                           std::string& signature);
  // Gives the downloaded `temporary` the name `dest`, with `signature` (when not empty) beside it,
  // when its digest is `md5`; deletes it otherwise.
  static bool NameChecked(const std::string& temporary, const std::string& md5, const std::string& dest,
                          const std::string& signature);
  // Writes `signature` as the signature file of `dest`, or removes an older one when it is empty.
  static bool KeepSignature(const std::string& dest, const std::string& signature);
};
