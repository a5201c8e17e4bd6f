#pragma once

#include <cstddef>
#include <string>

#include "update/service/UpdateInfo.h"

// The client one update cycle makes for one application: it brings the application's package,
// and those of the lower applications it serves, from an upper update service or from the cloud
// into the download folders, and starts an installer that is to run at once. Lives for one cycle
// on that cycle's thread.
class UptodateClientBase {
 public:
  explicit UptodateClientBase(std::string configFilePath) : configFile(std::move(configFilePath)) {}
  virtual ~UptodateClientBase() = default;
  UptodateClientBase(const UptodateClientBase&) = delete;
  UptodateClientBase& operator=(const UptodateClientBase&) = delete;

  // Starts connecting to upperIp:upperPort.
  virtual bool Init() = 0;
  virtual bool SendBytes(const char* data, size_t length, const std::string& commandId) = 0;

  // The cloud path. `needUpdate` receives the cloud's hasUpdate; false only when the query failed,
  // and then nothing in the download folders or the configuration file changes.
  bool UpdateFromCirrova(bool& needUpdate);
  // The path through an upper update service: true when every package came from there.
  bool UpdateFromUpperServer();
  // Fetches the package `info` names into the application's download folder and records its
  // Version and MD5.
  bool DownloadUpdatePackage(const UpdateInfo& info);
  // Fetches the installers of the applications of Lower.AppKeys, each on its own.
  void DownloadUpdatePackageForLowerClient();
  // Starts the downloaded installer when Owner.UpdateType is "Immediately" and its digest matches.
  void DoUpdate();

  int state = 0;  // 0 not started, 1 connected to the upper service, 2 disconnected
  std::string upperIp;
  int upperPort = 0;
  std::string configFile;
  bool replied = false;
  bool result = false;

 private:
  // The package's file name for `info` ("<origin>-<target>.zip" or "<target><extension>"); empty
  // when a version is no plain name.
  std::string PackageFileName(const UpdateInfo& info) const;
  void HandleOwnerUpdate(const UpdateInfo& info);
  void UpdateLowerApp(const std::string& lowerKey);
};
