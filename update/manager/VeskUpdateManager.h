#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "update/client/VeskUpdateClient.h"
#include "update/manager/UpdateOfferSource.h"

// The program's client of the local update service: hands the product's identity to the update
// client library, asks whether a package is waiting, remembers the downloaded package in
// "VeskUpdateInfo.txt" in the user's configuration folder and, unless only checking, offers it to
// the user and starts it. One instance (Singleton<VeskUpdateManager>), never destroyed. SetOfferSource, Init and
// Release run on the main thread at start-up and shut-down; OneStep runs on one update thread at a
// time (the checker's, or the elevated service's), so the fields carry no lock; CancelStep may come
// from any thread.
class VeskUpdateManager {
 public:
  // Offers with the main program's own texts and window.
  VeskUpdateManager();
  VeskUpdateManager(const VeskUpdateManager&) = delete;
  VeskUpdateManager& operator=(const VeskUpdateManager&) = delete;

  // Where the offer takes its texts and looks for the main window; before Init.
  void SetOfferSource(std::shared_ptr<UpdateOfferSource> source);
  bool Init();
  void Release();
  // Ends a step that waits (for the update service's answer or for the main window) as soon as it
  // can; the manager asks the update service nothing more.
  void CancelStep();
  // Advances the step machine as far as it goes; true when a package of another version waits.
  // Without `checkOnly` it asks the user about such a package and, on Yes, starts it and ends the
  // process.
  bool OneStep(bool checkOnly);
  // True when the last OneStep could not tell whether a package waits: no update service was
  // reached, the request got no answer, or the service reported a package that could not be
  // recorded.
  bool LastStepFailed() const { return stepFailed_; }

  // The update service's download folder under the machine root; a package runs only from there.
  static std::string DownloadDirectory();

  std::string ReadUpdateInfoFile();
  std::wstring ReadUpdateInfoFileW();
  // False when the record could not be written.
  bool WriteUpdateInfoFile(const std::string& packagePath);
  void ClearUpdateInfoFile();
  bool PackageExists();
  std::string GetPackageVersion();
  void RemovePackageFolder();
  bool RunPackage();
  // True while RunPackage installs a package: an installation under way is never ended, so whoever
  // stops the process waits for it.
  bool Installing() const { return installing_; }
  // The elevated service's command to install: starts the recorded package, ends the main program
  // and ends this process with code 0. Returns (false), with nothing ended, when no package is
  // recorded or the package may not run.
  bool HandleStep();

 private:
  enum Step { kLookAtPackage = 0, kPackageWaiting = 1, kAskService = 2, kDownloaded = 3, kCreated = 4 };

  // Init's steps; false when the library or the update service could not be reached.
  bool BindLibrary();
  void LookAtDownloadedPackage();
  bool OfferPackage(bool checkOnly);
  // True when the service reported a full package (recorded, step 3).
  bool AskService();
  void DropPackage();
  // Starts the recorded package, then tells the main program of the desktop user's session (which
  // leaves through its exit sequence for the version installed) and ends this process; returns only
  // when the package may not run or cannot be started.
  void StartPackageAndExit();

  std::shared_ptr<UpdateOfferSource> offerSource_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> installing_{false};
  std::atomic<bool> stepFailed_{false};
  // Init failed: every check fails until the next Init succeeds.
  std::atomic<bool> unbound_{false};
  int step_ = kCreated;
  VU_UpdateInfo* updateInfo_ = nullptr;
  VU_Context* context_ = nullptr;
};
