#include "update/service/Updater.h"

#include "platform/log/Log.h"
#include "platform/servicecontrol/Services.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/RecordOwner.h"
#include "update/service/cloud/EnvManager.h"
#include "update/service/common/VeskUpdateSettings.h"
#include "update/service/cycle/PassOrder.h"
#include "update/service/cycle/UpdateCycle.h"
#include "update/service/packages/PackageRunner.h"

Updater::Updater()
    : zmqServer(downloads, EndpointLimits(), &workers),
      socketServer(downloads, false, EndpointLimits(), &workers),
      lowerServer(downloads, true, EndpointLimits(), &lowerWorkers) {}

Updater::~Updater() { Stop(); }

void Updater::Start() {
  std::lock_guard<std::mutex> lock(endpointsMutex);
  if (stopped) {
    return;
  }
  socketServer.listenAddress = "127.0.0.1";
  socketServer.listenPort = UptodateSocketServer::kDefaultPort;
  zmqServer.Init();
  socketServer.Init();
  if (VeskUpdateSettings::LowerListen(lowerServer.listenAddress, lowerServer.listenPort)) {
    lowerServer.Init();
  }
}

void Updater::Stop() {
  std::lock_guard<std::mutex> lock(endpointsMutex);
  stopped = true;
  // The requests first: they answer through the endpoints.
  workers.Stop();
  lowerWorkers.Stop();
  zmqServer.Stop();
  socketServer.Stop();
  lowerServer.Stop();
}

void Updater::CheckNginxState() {
  const std::string folder = UpdateFolders::PackageWebServerDirectory();
  CLOG(INFO) << "-------------------CheckNginxState Begin-------------------";
  CLOG(INFO) << "Nginx Directory:" << folder;
  if (IsNeedNginx() && !IsNginxRun()) {
    CLOG(INFO) << "need start nginx:" << folder;
    PackageRunner::RunBatFile(folder + "/run.bat");
  } else if (!IsNeedNginx() && IsNginxRun()) {
    CLOG(INFO) << "need stop nginx:" << folder;
    PackageRunner::RunBatFile(folder + "/stop.bat");
  }
  CLOG(INFO) << "-------------------CheckNginxState End-------------------";
}

bool Updater::IsNeedNginx() {
  for (const std::string& file : AppConfigFile::ListConfigFiles()) {
    if (AppConfigFile::GetOwnerAppKey(file).empty()) {
      continue;
    }
    if (!AppConfigFile::LowerAppKeys(file).empty()) {
      return true;
    }
  }
  return false;
}

bool Updater::IsNginxRun() {
  platform::ServiceHandle handle;
  if (!platform::Services::Keeper().Open(kNginxService, handle)) {
    CLOG(INFO) << "nginx server is not install";
    return false;
  }
  return true;
}

void Updater::StartUptodateClient() {
  std::vector<std::string> files;
  if (EnvManager::Instance().CheckRestoreSotfwareExist()) {
    CLOG(INFO) << "RestoreSoftware exists, only update myself";
    files.push_back(AppConfigFile::ConfigFilePath(VeskUpdateSettings::ServiceAppKey()));
  } else {
    RecordOwner::ForgetGoneOwners();
    files = AppConfigFile::ListConfigFiles();
    if (files.empty()) {
      CLOG(INFO) << "Configure Directory Is Empty!!";
    }
  }
  PassOrder::Run(files, [](const std::string& file) {
    CLOG(INFO) << "\n=============Begin StartUptodateClient=============\n";
    UpdateCycle::DownloadProgram(file);
    CLOG(INFO) << "\n=============End StartUptodateClient=============\n";
  });
}
