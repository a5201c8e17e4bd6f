#pragma once

#include <mutex>
#include <string>

// The per-application update cycle: brings one application's update package, and those of the
// lower applications it serves, up to date. The cycles of one owner's records (RecordOwner: root's,
// or one user's) run one at a time, whichever thread starts them (the updater's daily pass or a
// thread started for an application's request), beside those of other owners: root's records never
// wait for a user's download, nor one user's for another's. The application counts as downloading
// in AppDownloadTable from before it waits for its turn until after its cycle ended. A stop request
// (UpdateStop) ends a cycle between its steps.
class UpdateCycle {
 public:
  // The port of an upper update service whose configuration names none: its socket endpoint, the
  // one this service's client speaks to.
  static constexpr int kDefaultUpperPort = 39172;

  // One cycle for the application of `configFile`. Every failure is logged and ends only its step.
  static void DownloadProgram(const std::string& configFile);

 private:
  // True when the package of Owner.Version is already in place: the delta prepared, or the
  // installer there with Owner.MD5.
  static bool PackageInPlace(const std::string& configFile);
  // The lock of the cycles of the owner of `configFile`'s record.
  static std::mutex& OwnersLock(const std::string& configFile);
  static void Run(const std::string& configFile, const std::string& appKey);
};
