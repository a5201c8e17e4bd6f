#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

class DownloadThreads;

// The request logic both serving endpoints share: an endpoint reads a message, calls Dispatch with
// the peer's identity, the command, the payload and the peer's user, and the handlers answer
// through the endpoint's SendData. The handlers keep no state between calls: everything lives in
// the application configuration files, the download folders and the download table. Each endpoint
// calls them on its one receiving thread; the two endpoints may run them at the same time.
class UptodateServerBase {
 public:
  explicit UptodateServerBase(DownloadThreads& downloads) : downloads_(downloads) {}
  virtual ~UptodateServerBase() = default;
  UptodateServerBase(const UptodateServerBase&) = delete;
  UptodateServerBase& operator=(const UptodateServerBase&) = delete;

  // Sends one answer to the peer `identity` names. False when it could not be queued.
  virtual bool SendData(const std::string& identity, const char* data, size_t length, const std::string& command) = 0;

  // Runs the handler of `command` (compared whole, with case); `receiveLog` heads its log line.
  // False, with nothing done, for a command that has none.
  bool Dispatch(const std::string& identity, const std::string& command, const std::string& payload, uid_t peer,
                const char* receiveLog);

  // An application's update query: always answered, with the ready update or UPDATE_NOT_EXIST
  // (then a download starts unless one is busy or the cloud said there is none). The upper
  // service's address is recorded only from a root peer.
  void PushToApp(const std::string& identity, const std::string& payload, uid_t peer);
  // A lower update service's query.
  void PushToClient(const std::string& identity, const std::string& payload, uid_t peer);
  // An application agrees to install its prepared update; answered with the install's result.
  void HandleUpdateConfirmMessage(const std::string& identity, const std::string& payload, uid_t peer);

  // Runs the old version's uninstall script, then the new version's install script; true when
  // both ended with 0, and only then Owner.VersionBak becomes the new version.
  static bool InstallDeltaUpdate(const std::string& configFile);
  // Starts the downloaded installer of Owner.Version silently when its digest is Owner.MD5.
  static bool InstallFullPackage(const std::string& configFile);

  std::string listenAddress;
  int listenPort = 0;

 private:
  // The installer of Owner.Version in the download folder of Owner.AppKey; empty when either is
  // no plain name.
  static std::string InstallerPath(const std::string& configFile);
  // Sends an UpdateMessage with updateCode UPDATE_NOT_EXIST only.
  void SendNotExist(const std::string& identity);
  // Answers UPDATE_NOT_EXIST and logs the end of the query, which starts no download.
  void EndPushToAppWithoutUpdate(const std::string& identity);
  void SendMessage(const std::string& identity, const std::string& serialized, const std::string& command);

  DownloadThreads& downloads_;
};
