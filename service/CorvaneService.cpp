#include "service/CorvaneService.h"

#include <csignal>
#include <filesystem>
#include <memory>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/crash/CrashReportSetup.h"
#include "core/net/ServiceEndpoint.h"
#include "core/notify/Singleton.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "platform/crashreport/CrashSDK.h"
#include "platform/log/Log.h"
#include "platform/log/Logger.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/mutex/NamedMutex.h"
#include "service/CommandServer.h"
#include "service/ServiceCrashReport.h"
#include "service/SessionWatch.h"
#include "service/SystemService.h"
#include "service/checks/ServiceControl.h"
#include "service/checks/StartupChecks.h"
#include "service/devices/DeviceToolSetup.h"
#include "service/input/InputInjector.h"
#include "service/update/ServiceUpdate.h"
#include "service/wifi/SoftApSetup.h"
#include "service/wifi/WiFiControl.h"

namespace {

namespace fs = std::filesystem;

CommandServer* g_server = nullptr;

void OnTerminationSignal(int) {
  if (g_server != nullptr) {
    g_server->Stop();
  }
}

// A logout, `kill` or Ctrl+C ends the service as the stop command does, through the shut-down.
void InstallTerminationSignals(CommandServer& server) {
  g_server = &server;
  struct sigaction action {};
  action.sa_handler = &OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    ::sigaction(signal, &action, nullptr);
  }
}

void RemoveTerminationSignals() {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    std::signal(signal, SIG_DFL);
  }
  g_server = nullptr;
}

}  // namespace

int CorvaneService::Run() {
  // The service has no widget application; its boxes come from the main and the update thread.
  platform::ShowMessageBoxesOnOwnThread();
  platform::NamedMutex instance;
  const bool instanceMade = instance.Create(kInstanceMutexName);
  if (instanceMade && instance.AlreadyExists()) {
    return -1;
  }

  const std::string configFolder = CommonUtils::WideToUtf8(GetConfigDirectoryW());
  const std::string logFolder = configFolder + "/logs";
  unsigned maxFileSize = 0x1400000;
  unsigned maxFileCount = 10;
  InitLogger(CommonUtils::GetAppName() + "Service", logFolder, maxFileSize, maxFileCount);
  CLOG(INFO) << ">> Application version: " << CommonUtils::WideToUtf8(CommonUtils::GetAppProductVersion(true));
  if (!instanceMade) {
    CLOG(INFO) << ">> no lock file for " << kInstanceMutexName << "; a second instance cannot be told apart";
  }

  // Started by systemd at a datagram on its socket, the service first learns whom it serves, and on
  // which display, before any of its threads starts.
  const int activation = SystemService::ActivationSocket();
  CommandServer server(activation >= 0 ? std::string() : ServiceEndpoint::UserPath());
  InstallTerminationSignals(server);
  std::unique_ptr<SessionWatch> screen;
  if (activation >= 0 && server.Adopt(activation, ServiceEndpoint::kSystemPath)) {
    if (SystemService::ServeTheWakingUser(server)) {
      screen = SystemService::FollowTheScreen(server);
    } else {
      CLOG(WARNING) << ">> stopped before anyone it serves asked for it";
    }
  }

  CLOG(INFO) << ">> CheckFirewallException";
  StartupChecks::CheckFirewallException();
  DeleteDhcpStateFile();
  ServiceControl::EnsureServiceRunning("Winmgmt");

  Singleton<UserAnalyticsManager>::Instance()->Init();
  CLOG(INFO) << ">> UserAnalytics Init Ok.";

  CrashReportParams crashParams{};
  CrashReportSetup::BuildCrashReportParams(crashParams);
  InitSDK(CommonUtils::Utf8ToWide(configFolder).c_str(), crashParams, &ServiceCrashReport::CrashCallback);
  CLOG(INFO) << ">> CrashRpt Init Ok.";

  StartupChecks::DeepFreezeAnalytics();
  CLOG(INFO) << ">> DeepFreezeAnalytics Ok.";
  StartupChecks::LieBaoWiFiAnalytics();
  CLOG(INFO) << ">> LieBaoWiFiAnalytics Ok.";
  ServiceUpdate::UpdateChecking();

  server.CreateCommandQueue();
  server.StartCommandProcessThread();
  SoftApSetup::Apply();
  DeviceToolSetup::Apply();
  WiFiControl::InitWiFi(logFolder);

  server.EnqueueCommandPacket();

  server.Stop();
  CLOG(INFO) << ">> EndCommandProcessThread finished.";
  WiFiControl::UnInitWiFi();
  CLOG(INFO) << ">> UnInitWiFi finished.";
  ServiceUpdate::UpdateCheckEnd();
  CLOG(INFO) << ">> UpdateCheckEnd finished.";
  Singleton<UserAnalyticsManager>::Instance()->UnInit();
  CLOG(INFO) << ">> UnInit UserAnalytics finished.";
  server.JoinCommandProcessThread();
  CLOG(INFO) << ">> CommandProcessThread joined.";
  InputInjector::Instance()->ReleaseHeld();
  server.DeleteCommandQueue();
  RemoveTerminationSignals();
  instance.Close();
  ReleaseLogger();
  return 0;
}

void CorvaneService::DeleteDhcpStateFile() {
  // Beside the program, not below whatever folder it was started from.
  const std::string path =
      CommonUtils::WideToUtf8(ResolveExeRelativePath(GetExeStemW() + L"/state"));
  std::error_code ec;
  if (fs::remove(path, ec)) {
    CLOG(INFO) << ">> Delete DHCP state file: " << path;
  }
}
