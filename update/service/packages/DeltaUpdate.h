#pragma once

#include <string>

// Turns a downloaded delta archive into a complete new version folder beside the installed one;
// the installed version itself is never touched. Runs on the caller's thread, blocking while the
// archive's scripts run.
//
// Folders, from the application configuration file: the work folder is the download folder of
// Owner.AppKey with "<VersionBak>-<Version>", the archive that name with ".zip"; the new version
// folder is "<AppName>_<Version>" in the parent of Owner.InstallDir. AppName and both versions must
// be plain names, and InstallDir a folder that only root or the service's user can change, up to
// "/", neither "/" nor a system folder (InstallFolder) and holding neither the new folder nor the
// packages: the new folder's scripts run as root. The copies keep their owners (DeltaFiles).
class DeltaUpdate {
 public:
  // The delta archive "<VersionBak>-<Version>.zip" in the download folder of Owner.AppKey.
  static std::string ArchivePath(const std::string& configFile);
  // The new version folder; empty when a name is not plain or InstallDir is not absolute.
  static std::string NewVersionFolder(const std::string& configFile);
  // Owner.DeltaReady is "true" (any case) and the new version folder exists.
  static bool IsDeltaPrepared(const std::string& configFile);
  // Builds the new version folder: unpack, "Before.bat" in the work folder, old tree, archive
  // tree over it, deletions of "diff.json", DeltaReady "true", then "After.bat" in the new folder.
  // Nothing is prepared from an archive whose version is older than the installed one or, with a
  // package key set, whose kept signature does not hold (InstallCheck). `scriptLimitMs` bounds each
  // script. Every failed step is logged and ends the preparation with DeltaReady left as it was; a
  // copy that failed takes the new folder with it, when the preparation made it.
  static void PrepareDeltaUpdate(const std::string& configFile, long scriptLimitMs);
  static void PrepareDeltaUpdate(const std::string& configFile);

 private:
  static bool Prepare(const std::string& configFile, long scriptLimitMs);
};
