#include "update/service/packages/DeltaUpdate.h"

#include <strings.h>

#include <filesystem>

#include "core/analytics/UserAnalytics.h"
#include "platform/log/Log.h"
#include "platform/paths/OwnerOnlyPath.h"
#include "platform/paths/SafePath.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/packages/DeltaArchive.h"
#include "update/service/packages/DeltaFiles.h"
#include "update/service/packages/InstallCheck.h"
#include "update/service/packages/InstallFolder.h"
#include "update/service/packages/PackageRunner.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPrepareSuccessEvent[] = "VU_Package_Delta_Prepare_Success";
constexpr char kPrepareFailureEvent[] = "VU_Package_Delta_Prepare_Failure";
constexpr char kBeforeScript[] = "Before.bat";
constexpr char kAfterScript[] = "After.bat";

bool PlainNames(const std::string& configFile) {
  for (const std::string& name : {AppConfigFile::GetOwnerAppName(configFile), AppConfigFile::GetOwnerVersion(configFile),
                                  AppConfigFile::GetOwnerVersionBak(configFile)}) {
    if (!platform::SafePath::IsPlainName(name)) {
      CLOG(ERROR) << "not a plain name in " << configFile << ": " << name.substr(0, 200);
      return false;
    }
  }
  return true;
}

// Owner.InstallDir, lexically normal and without a trailing separator.
fs::path InstallDirOf(const std::string& configFile) {
  const fs::path installDir = fs::path(AppConfigFile::GetInstallDir(configFile)).lexically_normal();
  return installDir.has_filename() || !installDir.has_parent_path() ? installDir : installDir.parent_path();
}

// `inner` is `outer` or lies below it, taken lexically (the paths are normal and link-free).
bool Contains(const fs::path& outer, const fs::path& inner) {
  const fs::path relative = fs::path(inner).lexically_normal().lexically_relative(outer);
  return !relative.empty() && *relative.begin() != "..";
}

void RunScript(const fs::path& folder, const char* name, long limitMs) {
  const fs::path script = folder / name;
  std::error_code ec;
  if (fs::exists(script, ec)) {
    CLOG(INFO) << "exist " << name << ":" << script.string();
    PackageRunner::RunBatFile(script.string(), limitMs);
  } else {
    CLOG(INFO) << "not exist " << name << ":" << script.string();
  }
}

}  // namespace

std::string DeltaUpdate::ArchivePath(const std::string& configFile) {
  const std::string folder = AppConfigFile::AppDownloadFolder(AppConfigFile::GetOwnerAppKey(configFile));
  return folder.empty() ? std::string()
                        : folder + "/" + AppConfigFile::GetOwnerVersionBak(configFile) + "-" +
                              AppConfigFile::GetOwnerVersion(configFile) + ".zip";
}

std::string DeltaUpdate::NewVersionFolder(const std::string& configFile) {
  const fs::path installDir = InstallDirOf(configFile);
  if (!installDir.is_absolute() || !PlainNames(configFile)) {
    return std::string();
  }
  return (installDir.parent_path() / (AppConfigFile::GetOwnerAppName(configFile) + "_" + AppConfigFile::GetOwnerVersion(configFile)))
      .string();
}

bool DeltaUpdate::IsDeltaPrepared(const std::string& configFile) {
  std::string ready;
  AppConfigFile::GetIniValue(configFile, AppConfigFile::kOwner, "DeltaReady", ready);
  const std::string folder = NewVersionFolder(configFile);
  std::error_code ec;
  return ::strcasecmp(ready.c_str(), "true") == 0 && !folder.empty() && fs::is_directory(folder, ec);
}

void DeltaUpdate::PrepareDeltaUpdate(const std::string& configFile) {
  PrepareDeltaUpdate(configFile, PackageRunner::kScriptLimitMs);
}

void DeltaUpdate::PrepareDeltaUpdate(const std::string& configFile, long scriptLimitMs) {
  CLOG(INFO) << "----PrepareDeltaUpdate start----:" << configFile;
  try {
    if (!Prepare(configFile, scriptLimitMs)) {
      return;
    }
    CLOG(INFO) << "PrepareDeltaUpdate success:" << configFile;
    UserAnalytics::Accumulate(kPrepareSuccessEvent, "");
  } catch (const std::exception& error) {
    CLOG(ERROR) << "PrepareDeltaUpdate fail: " << error.what();
    UserAnalytics::Accumulate(kPrepareFailureEvent, "");
  }
  CLOG(INFO) << "----PrepareDeltaUpdate end----:" << configFile;
}

bool DeltaUpdate::Prepare(const std::string& configFile, long scriptLimitMs) {
  const std::string downloadFolder = AppConfigFile::AppDownloadFolder(AppConfigFile::GetOwnerAppKey(configFile));
  const std::string newFolder = NewVersionFolder(configFile);
  const fs::path oldFolder = InstallDirOf(configFile);
  if (downloadFolder.empty() || newFolder.empty()) {
    CLOG(ERROR) << "no delta folders for " << configFile;
    return false;
  }
  if (fs::path(newFolder) == oldFolder) {
    CLOG(WARNING) << "dest path is == old path";
    CLOG(INFO) << "----PrepareDeltaUpdate end----:" << configFile;
    return false;
  }
  const std::string folderFault = InstallFolder::Fault(oldFolder.string());
  if (!folderFault.empty()) {
    CLOG(ERROR) << "InstallDir " << oldFolder.string() << " refused: " << folderFault;
    return false;
  }
  if (Contains(oldFolder, newFolder) || Contains(oldFolder, downloadFolder)) {
    CLOG(ERROR) << "InstallDir " << oldFolder.string() << " holds the new version folder or the packages";
    return false;
  }
  if (!platform::OwnerOnlyPath::OwnedUpToRoot(oldFolder, true)) {
    CLOG(ERROR) << "InstallDir " << oldFolder.string() << " or a folder above it can be changed by another user";
    return false;
  }
  if (!InstallCheck::MayInstall(configFile, ArchivePath(configFile))) {
    return false;
  }
  const fs::path workFolder = fs::path(downloadFolder) / (AppConfigFile::GetOwnerVersionBak(configFile) + "-" +
                                                          AppConfigFile::GetOwnerVersion(configFile));
  CLOG(INFO) << "UnZip:" << workFolder.string();
  if (!DeltaArchive::UnZip(workFolder.string())) {
    CLOG(ERROR) << "UnZip failed:" << workFolder.string();
    std::error_code ec;
    fs::remove_all(workFolder, ec);
    return false;
  }
  RunScript(workFolder, kBeforeScript, scriptLimitMs);
  // The new folder's parent is the installation folder's, which the check above found owned by
  // root or us up to "/"; the copy makes only the last element and follows no link there.
  CLOG(INFO) << "CerateDirectory:" << newFolder;
  std::error_code ec;
  const bool newFolderExisted = fs::exists(fs::symlink_status(newFolder, ec));
  CLOG(INFO) << "CopyFileToDir:" << oldFolder.string();
  const bool oldCopied = DeltaFiles::CopyFileToDir(oldFolder.string(), newFolder);
  if (!oldCopied) {
    CLOG(ERROR) << "copy old file failed:" << oldFolder.string();
  } else {
    CLOG(INFO) << "CopyFileToDir:" << workFolder.string();
  }
  if (!oldCopied || !DeltaFiles::CopyFileToDir(workFolder.string(), newFolder)) {
    if (oldCopied) {
      CLOG(ERROR) << "copy diffzip file failed:" << workFolder.string();
    }
    // Half a copy is no version, and it holds the disk: a folder this preparation made goes.
    if (!newFolderExisted) {
      fs::remove_all(newFolder, ec);
    }
    fs::remove_all(workFolder, ec);
    return false;
  }
  CLOG(INFO) << "DeleteFileFromJson:" << newFolder;
  DeltaFiles::DeleteFileFromJson(newFolder);
  CLOG(INFO) << "remove diff.json & VersionConfig.json";
  fs::remove(fs::path(newFolder) / "diff.json", ec);
  fs::remove(fs::path(newFolder) / "VersionConfig.json", ec);
  CLOG(INFO) << "remove:" << workFolder.string();
  fs::remove_all(workFolder, ec);
  CLOG(INFO) << "SetOwnerDeltaUpdateReady:" << configFile;
  AppConfigFile::SetOwnerIniValue(configFile, "DeltaReady", "true");
  RunScript(newFolder, kAfterScript, scriptLimitMs);
  return true;
}
