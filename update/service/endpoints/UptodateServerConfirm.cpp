// The install side of the request logic: an application's confirm and the two installs.
#include "update/service/endpoints/UptodateServerBase.h"

#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/RecordOwner.h"
#include "update/service/endpoints/RefusalLog.h"
#include "update/service/packages/DeltaUpdate.h"
#include "update/service/packages/InstallCheck.h"
#include "update/service/packages/InstallFolder.h"
#include "update/service/packages/PackageCheck.h"
#include "update/service/packages/PackageRunner.h"

using veskupdate::server::app::ConfirmMessage;

namespace {

constexpr char kConfirmEnd[] = "\n=============End HandleUpdateConfirmMessage=============\n";
constexpr char kUninstallScript[] = "DelatUpdateUninstall.bat";
constexpr char kInstallScript[] = "DelatUpdateInstall.bat";

}  // namespace

void UptodateServerBase::HandleUpdateConfirmMessage(const std::string& identity, const std::string& payload,
                                                    uid_t peer) {
  ConfirmMessage confirm;
  ProtocolMessage::Parse(payload, confirm);
  // What changes nothing is answered before anything is logged: refusals are counted instead.
  std::string refusal;
  if (!confirm.updateconfirm()) {
    RefusalLog::Note("a confirm that declines the update: nothing done");
    return;
  }
  const std::string configFile = AppConfigFile::ConfigFilePath(confirm.appkey());
  if (!AppConfigFile::IsAppKey(confirm.appkey())) {
    refusal = "appKey is no key: " + confirm.appkey().substr(0, 300);
  } else if (!RecordOwner::MayChange(configFile, peer)) {
    refusal = "the record of " + confirm.appkey() + " does not belong to user " + std::to_string(peer);
  }
  bool installed = false;
  if (!refusal.empty()) {
    RefusalLog::Note("confirm refused, " + refusal);
  } else {
    LogReceived();
    CLOG(INFO) << "\n=============Being HandleUpdateConfirmMessage=============\n";
    installed =
        AppConfigFile::IsDeltaUpdate(configFile) ? InstallDeltaUpdate(configFile) : InstallFullPackage(configFile);
  }
  ConfirmMessage answer;
  answer.set_updateconfirm(installed);
  answer.set_appkey(confirm.appkey());
  const std::string serialized = ProtocolMessage::Serialize(answer);
  if (!SendData(identity, serialized.data(), serialized.size(), UpdateCommands::UPDATE_CMD_CONFIRM_REP)) {
    CLOG(WARNING) << "answer not sent";
  }
  if (refusal.empty()) {
    CLOG(INFO) << kConfirmEnd;
  }
}

bool UptodateServerBase::InstallDeltaUpdate(const std::string& configFile) {
  const std::string oldVersion = AppConfigFile::GetOwnerVersionBak(configFile);
  const std::string newVersion = AppConfigFile::GetOwnerVersion(configFile);
  const std::string dir = AppConfigFile::GetInstallDir(configFile);
  const std::string folderFault = InstallFolder::Fault(dir);
  if (!platform::SafePath::IsPlainName(oldVersion) || !platform::SafePath::IsPlainName(newVersion) ||
      !folderFault.empty()) {
    CLOG(ERROR) << "no delta install: versions \"" << oldVersion << "\", \"" << newVersion << "\" in \"" << dir
                << "\" " << folderFault;
    return false;
  }
  if (!InstallCheck::MayInstall(configFile, DeltaUpdate::ArchivePath(configFile))) {
    return false;
  }
  const bool uninstalled = PackageRunner::RunBatFile(dir + "/" + oldVersion + "/" + kUninstallScript);
  const bool installed = PackageRunner::RunBatFile(dir + "/" + newVersion + "/" + kInstallScript);
  if (!uninstalled || !installed) {
    CLOG(ERROR) << "delta install failed, uninstall:" << uninstalled << " install:" << installed;
    return false;
  }
  AppConfigFile::SetOwnerIniValue(configFile, "VersionBak", newVersion);
  return true;
}

bool UptodateServerBase::InstallFullPackage(const std::string& configFile) {
  const std::string installer = InstallerPath(configFile);
  if (installer.empty()) {
    return false;
  }
  if (!PackageCheck::CheckFileExist(installer, AppConfigFile::GetOwnerMd5(configFile), false)) {
    CLOG(ERROR) << "installer missing or not the recorded one: " << installer;
    return false;
  }
  return InstallCheck::KeepIfInstallable(configFile, installer) && PackageRunner::DoExecSilent(installer);
}
