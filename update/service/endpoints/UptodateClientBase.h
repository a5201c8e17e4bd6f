#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "update/service/apps/UpdateInfo.h"

namespace veskupdate::server::app {
class UpdateMessage;
}

// The client one update cycle makes for one application: it brings the application's package,
// and those of the lower applications it serves, from an upper update service or from the cloud
// into the download folders, and starts an installer that is to run at once. Lives for one cycle
// on that cycle's thread. The upper service's answers arrive on the socket client's thread and are
// handled there one at a time under askedMutex, downloads included; a request that stops waiting
// takes that lock too, so no answer is handled for a request that has ended.
class UptodateClientBase {
 public:
  // The port of an upper update service's package web server.
  static constexpr int kUpperPackagePort = 9090;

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
  // The path through an upper update service: true when every package came from there. Asks for
  // the application, then for each lower application in Lower.AppKeys order, and stops at the
  // first request that fails.
  bool UpdateFromUpperServer();
  // One request for the application itself, and one for the lower application `lowerKey`: true
  // when its package is in place after the upper service's answer.
  bool SendUpdateMessageToService();
  bool SendLowerUpdateMessageToService(const std::string& lowerKey);
  // Sends one serialized request while connected.
  bool SendData(const char* data, size_t length);
  // Every package that arrives from the upper service, on the client's receiving thread.
  void OnRecieiveMessage(const std::string& package);
  // An answer that names a package for `appKey`: sets `result` when it is in place.
  void OnReceiveUpdateMessage(const std::string& appKey, const veskupdate::server::app::UpdateMessage& message);
  // Downloads the package from the upper service's package web server and records it; only a
  // package signed with the package key is taken (PackageDownload::DownloadFromUpper).
  bool DoDownload(const std::string& url, const std::string& folder, const std::string& fileName,
                  const std::string& version, const std::string& md5, const std::string& appKey);
  // Fetches the package `info` names into the application's download folder and records its
  // Version and MD5.
  bool DownloadUpdatePackage(const UpdateInfo& info);
  // Fetches the installers of the applications of Lower.AppKeys, each on its own.
  void DownloadUpdatePackageForLowerClient();
  // Starts the downloaded installer when Owner.UpdateType is "Immediately" and its digest matches,
  // and, when a package key is set, its kept signature holds.
  void DoUpdate();

  std::atomic<int> state{0};  // 0 not started, 1 connected to the upper service, 2 disconnected
  std::string upperIp;
  int upperPort = 0;
  std::string configFile;
  std::atomic<bool> replied{false};
  std::atomic<bool> result{false};

 private:
  // The package's file name for `info` ("<origin>-<target>.zip" or "<target><extension>"); empty
  // when a version is no plain name.
  std::string PackageFileName(const UpdateInfo& info) const;
  void HandleOwnerUpdate(const UpdateInfo& info);
  void UpdateLowerApp(const std::string& lowerKey);
  // Sends the request for `appKey` and waits, bounded, for its answer.
  bool Request(const std::string& appKey, const std::string& version, const std::string& platform);
  // `appKey` is Owner.AppKey.
  bool IsOwner(const std::string& appKey) const;
  // What an answer for the key asked says, by its code.
  void HandleAnswer(const veskupdate::server::app::UpdateMessage& answer);
  // The upper service has no newer package: a Version whose package is not here falls back to
  // VersionBak.
  void FallBackToInstalledVersion(const std::string& appKey);
  // "http://<Upper.ServerIp>:9090/<appKey>/<fileName>".
  std::string UpperPackageUrl(const std::string& appKey, const std::string& fileName) const;

  std::mutex askedMutex;
  std::string askedKey;  // the key of the request waiting for its answer; empty when none waits
};
