#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "update/protocol/ServerClient.pb.h"

class DownloadThreads;

// The request logic both serving endpoints share: an endpoint reads a message, calls Dispatch with
// the peer's identity, the command, the payload and the peer's user, and the handlers answer
// through the endpoint's SendData. The handlers keep no state between calls: everything lives in
// the application configuration files, the download folders and the download table. The local
// endpoints call them on their users' request threads (RequestWorkers), the endpoint for lower
// services on its receiving thread: different users' requests run at the same time.
class UptodateServerBase {
 public:
  // Lower applications one request may list; a request with more is refused whole.
  static constexpr int kMaxLowerApps = 64;

  explicit UptodateServerBase(DownloadThreads& downloads) : downloads_(downloads) {}
  virtual ~UptodateServerBase() = default;
  UptodateServerBase(const UptodateServerBase&) = delete;
  UptodateServerBase& operator=(const UptodateServerBase&) = delete;

  // Sends one answer to the peer `identity` names. False when it could not be queued.
  virtual bool SendData(const std::string& identity, const char* data, size_t length, const std::string& command) = 0;

  // Runs the handler of `command` (compared whole, with case). A request the handler serves is
  // logged with the endpoint's `arrival` lines and a line headed by `receiveLog`; one it refuses,
  // or one that changes nothing, only counts in RefusalLog, so a local user's flood of them cannot
  // rotate the log. False, with nothing done, for a command that has none.
  bool Dispatch(const std::string& identity, const std::string& command, const std::string& payload, uid_t peer,
                const char* receiveLog, const std::vector<std::string>& arrival = {});

  // An application's update query: answered with the ready update or UPDATE_NOT_EXIST (then a
  // download starts unless one is busy or the cloud said there is none). When the cloud could not
  // be asked, only a ready update is answered: otherwise nothing is sent, so that the application
  // cannot take the failed query for "no update", and nothing is downloaded. The request is
  // recorded in one write, and only when its record belongs to the peer (RecordOwner). A record of
  // root's (an application the administrator registered) takes nothing of another user's request,
  // but is checked for it as root recorded it: the cloud asked, a download started. Another user's
  // record is answered as it stands, and nothing is asked, removed or downloaded for it. A user's
  // new record is made only within RecordLimit. The upper service's address, the installation
  // folder, the application name and the platform are recorded only from a root peer.
  void PushToApp(const std::string& identity, const std::string& payload, uid_t peer);
  // A lower update service's query for the package of one of the applications it serves; always
  // answered. Keys that are no keys, an upper file that is missing or does not list the lower
  // application are refused before anything is written.
  void PushToClient(const std::string& identity, const std::string& payload, uid_t peer);
  // Key IsForceInstall of `section` is "true" in any case.
  static bool IsForceInstallSet(const std::string& section, const std::string& configFile);
  // An application agrees to install its prepared update; answered with the install's result.
  // Only the user its record belongs to, or root, may have it installed.
  void HandleUpdateConfirmMessage(const std::string& identity, const std::string& payload, uid_t peer);

  // Runs the old version's uninstall script, then the new version's install script; true when
  // both ended with 0, and only then Owner.VersionBak becomes the new version. Nothing runs when
  // the installation folder is refused (InstallFolder); a script that root or the service's user
  // could not alone have written is refused when it is run (PackageRunner).
  static bool InstallDeltaUpdate(const std::string& configFile);
  // Starts the downloaded installer of Owner.Version silently when its digest is Owner.MD5.
  static bool InstallFullPackage(const std::string& configFile);

  // A text from a peer as it is logged: at most kShownLength characters.
  static constexpr size_t kShownLength = 300;
  static std::string Shown(const std::string& text);

  std::string listenAddress;
  int listenPort = 0;

 private:
  static constexpr char kUpdateRequestEvent[] = "VU_Update_Request";
  // What the cloud said of an application's update.
  enum class CloudAnswer { kUpdate, kNoUpdate, kNotAsked };

  // The installer of Owner.Version in the download folder of Owner.AppKey; empty when either is
  // no plain name.
  static std::string InstallerPath(const std::string& configFile);
  // The code of the answer to a lower service's request; fills the answer's version, file name and
  // digest as far as they are known, and `said` with what decided it, for the request's log line.
  static veskupdate::server::app::UpdateMessage::UPDATECODE LowerAnswer(
      const veskupdate::server::app::AppInfo& request, veskupdate::server::app::UpdateMessage& answer,
      std::string& said);
  // Asks the cloud about the application of `configFile` and records its offer. When it has none,
  // the application's packages go; when the query failed (logged), they stay as they are.
  static CloudAnswer TakeCloudAnswer(const std::string& configFile);
  // Logs what Dispatch received, once the request is to be served.
  void LogReceived();
  // Sends the update the record of `configFile` has ready for a requester of `version` and returns
  // true; false, with nothing sent, when none is ready. `checked`: DeltaReady may be reset;
  // `quiet`: nothing is logged.
  bool OfferReadyUpdate(const std::string& identity, const std::string& version, const std::string& configFile,
                        bool checked, bool quiet);
  // Sends an UpdateMessage with updateCode UPDATE_NOT_EXIST only.
  void SendNotExist(const std::string& identity, bool quiet);
  // Answers UPDATE_NOT_EXIST and logs the end of the query, which starts no download.
  void EndPushToAppWithoutUpdate(const std::string& identity);
  void SendMessage(const std::string& identity, const std::string& serialized, const std::string& command);

  DownloadThreads& downloads_;
};
