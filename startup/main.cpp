// The main program: start-up in its fixed order, the event loop, then the exit sequence.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/crash/CrashReportSetup.h"
#include "core/gui/InterfaceFonts.h"
#include "core/lang/LanguageManager.h"
#include "core/net/EarlyListeners.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/SettingsPaths.h"
#include "core/slidehost/SlidehostConnectionState.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/GlobalConfig.h"
#include "mainwindow/CorvaneFrame.h"
#include "mainwindow/CorvaneWidget.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "picture/decoding/PictureDecoder.h"
#include "platform/crashreport/CrashSDK.h"
#include "platform/desktop/DisplayProbe.h"
#include "platform/desktop/X11Errors.h"
#include "platform/log/Log.h"
#include "platform/log/Logger.h"
#include "platform/shellexec/ShellExecute.h"
#include "platform/winmsg/WindowMessages.h"
#include "presenter/overlays/XlibThreads.h"
#include "startup/CorvaneDeferedInitHelper.h"
#include "startup/CorvaneInitHelper.h"
#include "startup/DescriptorLimit.h"
#include "startup/ElevatedService.h"
#include "startup/FontConfigWarmUp.h"
#include "startup/ImmediateExit.h"
#include "startup/InstanceMutexes.h"
#include "startup/NetworkListening.h"
#include "startup/PanelBindings.h"
#include "startup/PresentationBackend.h"
#include "startup/ServiceWatchdog.h"
#include "startup/SingleInstance.h"
#include "startup/TerminationSignal.h"
#include "startup/VersionMove.h"

namespace {

// The single-instance mutexes exist before main runs, as static initialisers make them.
const bool g_instanceMutexesCreated = (InstanceMutexes::Create(), true);

constexpr unsigned kShowMainWindowMessage = 2024;
constexpr std::chrono::seconds kDisplayAnswerLimit(30);

std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    line += (i > 1 ? " " : "") + std::string(argv[i]);
  }
  return line;
}

// Qt's X platform aborts the program when it cannot reach its display; a missing display ends
// start-up with a log line instead, before anything else starts.
bool DisplayReachable() {
  const char* platformName = std::getenv("QT_QPA_PLATFORM");
  if (platformName != nullptr && *platformName != '\0' && std::string(platformName).rfind("xcb", 0) != 0) {
    return true;
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    CLOG(ERROR) << "no X display is set (DISPLAY is empty): Corvane needs a desktop session";
    return false;
  }
  if (!platform::desktop::DisplayProbe::Reachable(display, kDisplayAnswerLimit)) {
    CLOG(ERROR) << "the X display " << display << " cannot be reached: Corvane needs a desktop session";
    return false;
  }
  return true;
}

// Ends what phones can have set going: a picture command waiting for a decode comes back at once
// and no helper outlives the program, a connected phone is told that the PC leaves, drawings close.
void StopPhoneWork() {
  PictureDecoder::Stop();
  CorvaneInitHelper::StopClients();
  CorvaneInitHelper::StopDrawing();
}

// Tells the elevated service that the program ends, once, whichever way it ends: through its exit
// sequence, or at once when a library ends it (its X server gone, as at a log-out), maybe on two
// threads at the same moment: a second caller waits until the service is told. The watchdog stops
// first, so that it does not start the service that is told to end.
void TellServiceOfTheEnd() {
  static std::once_flag told;
  std::call_once(told, [] {
    Singleton<ServiceWatchdog>::Instance()->Stop();
    ElevatedService::SendExitNotice();
  });
}

}  // namespace

int main(int argc, char** argv) {
  XlibThreads::Init();  // before any Xlib call, on any thread
  TerminationSignal::Install();

  CorvaneInitHelper::InitResourceBundle();
  if (!SingleInstance::CheckSingleInstance()) {
    const platform::WindowHandle window = CommonUtils::FindMainWindow();
    if (window) {
      platform::WindowMessages::Send(window, {kShowMainWindowMessage, 1, 515});
    }
    return -1;
  }

  // The logger holds these to its total (kMaxLogMegabytes): files of 10 MB, ten files' worth together.
  unsigned maxFileSize = 512;
  unsigned maxFileCount = 10;
  InitLogger("Corvane", GetConfigDirectoryA() + "/logs", maxFileSize, maxFileCount);
  const ImmediateExit immediateExit(&TellServiceOfTheEnd);
  // The disk's serial can be a request to the disk itself, queued behind its other work: the device
  // identity loads beside the next steps, and the settings, whose device id it is, wait for it.
  std::future<void> machineCode = std::async(std::launch::async, &CorvaneInitHelper::LoadMachineCode);
  // A phone that knows the PC connects now; its commands are read once the phone link starts.
  if (EarlyListeners::Open(ClientTcpCommandServer::kPort)) {
    CLOG(INFO) << "TCP " << ClientTcpCommandServer::kPort << " listens from the start";
  }
  CLOG(INFO) << "Application version: " << CommonUtils::WideToUtf8(CommonUtils::GetAppProductVersion(true));
  DescriptorLimit::RaiseToHard();
  if (!DisplayReachable()) {
    return 1;
  }
  FontConfigWarmUp fontConfig;

  CrashReportParams crashParams{};
  CrashReportSetup::BuildCrashReportParams(crashParams);
  const std::wstring dumpFolder = CrashReportSetup::GetCrashDumpFolder();
  InitSDK(dumpFolder.c_str(), crashParams, &CrashReportSetup::GetCrashLogText);
  CLOG(INFO) << "Init CrashRptSDK";

  Singleton<UserAnalyticsManager>::Instance()->Init();
  CLOG(INFO) << "Init UserAnalyticsManager";

  WriteSlidehostConnectionState(false);

  platform::SetElevationCommand(GlobalConfig::Read("ElevationCommand", platform::kDefaultElevationCommand));
  PresentationBackend::Install();

  machineCode.get();
  CLOG(INFO) << "load machine code";
  CorvaneInitHelper::InitApplicationSetting();
  CLOG(INFO) << "InitApplicationSetting";
  CorvaneInitHelper::FirstOpenCheck();
  CLOG(INFO) << "FirstOpenCheck";
  CorvaneInitHelper::InitHotspotController();
  CLOG(INFO) << "InitHotspotController";
  CorvaneInitHelper::InitVnController();
  CLOG(INFO) << "InitVnController";
  CorvaneInitHelper::InitVeskCameraController();
  CLOG(INFO) << "InitVeskCameraController";
  CorvaneInitHelper::InitHttp();
  CLOG(INFO) << "InitHttp";

  fontConfig.Wait();
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  // No widget of the program draws with OpenGL. On raster surfaces alone Qt's X platform never
  // opens it, which keeps Mesa's driver and its compiler (44 MB resident) out of the process; the
  // video windows' SDL renderer opens OpenGL for itself when one is shown.
  QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
  auto application = std::make_unique<QApplication>(qtArgc, qtArgv);
  // Qt's X platform put its own X error handlers in: they keep serving Qt's connection.
  platform::desktop::X11Errors::Install();
  QApplication::setQuitOnLastWindowClosed(false);
  SubstituteInterfaceFonts();
  auto styleSheet = std::make_unique<QFile>(":/fixed/Resources/global.qss");
  if (styleSheet->open(QFile::ReadOnly | QFile::Text)) {
    application->setStyleSheet(QString::fromUtf8(styleSheet->readAll()));
  }
  Singleton<LanguageManager>::Instance()->Init();
  QApplication::setWindowIcon(QIcon(":/Corvane/Resources/Corvane/windowIcon.ico"));

  // The phone link starts before the main window is made: a phone that knows the PC logs in while
  // the window is still being drawn, and the panel, once made, shows it.
  if (!CorvaneInitHelper::InitPhoneFeatures()) {
    return 1;
  }
  // Tried again, the main window saying which port, while another program holds one.
  CorvaneWidget* panel = nullptr;
  uint16_t heldPort = 0;
  auto tellHeldPort = [&panel, &heldPort](uint16_t port) {
    heldPort = port;
    if (panel != nullptr) panel->ShowPortInUse(port);
  };
  auto listening = std::make_unique<NetworkListening>(NetworkListening::ProgramServers(), tellHeldPort);
  CorvaneInitHelper::InitNetwork(*listening);

  // The service starts once the phone link is up: its start, and the user's answer where the
  // elevation asks for one, do not hold up a phone that logs in meanwhile. Refused, the program ends
  // as at any exit, and a phone logged in by then is told that the PC leaves.
  if (!ElevatedService::LaunchCorvaneService()) {
    StopPhoneWork();
    CorvaneInitHelper::UnInitHttp();
    // The analytics client's start runs on a thread of its own, on objects the program's end destroys.
    Singleton<UserAnalyticsManager>::Instance()->UnInit();
    return 1;
  }
  CLOG(INFO) << "start service";
  CLOG(INFO) << "start service demon ";
  ServiceWatchdog* watchdog = Singleton<ServiceWatchdog>::Instance();
  watchdog->Start();

  // The frame owns the panel from here on.
  panel = new CorvaneWidget(PanelBindings::Product());
  if (heldPort != 0) panel->ShowPortInUse(heldPort);
  auto window = std::make_unique<CorvaneFrame>(panel, QString::fromStdWString(CommonUtils::GetAppNameW()));
  QApplication::setActiveWindow(window.get());

  // On the first start the guide comes first and shows the window when it closes.
  const bool firstOpen = Singleton<ApplicationSetting>::Instance()->IsFirstOpen();
  if (CommandLine(argc, argv).find("-toTray") != std::string::npos) {
    window->PutAway();
  } else if (!firstOpen) {
    window->show();
  }

  TerminationSignal termination;
  auto deferred = std::make_unique<CorvaneDeferedInitHelper>();
  QTimer::singleShot(0, deferred.get(), SLOT(Init()));
  if (firstOpen) {
    // Queued after the deferred initialiser: the servers are open by then, so the guide's last
    // page finds a phone that connects.
    CorvaneFrame* frame = window.get();
    QTimer::singleShot(0, frame, [frame] { frame->ShowUserGuide(true); });
  }
  application->installNativeEventFilter(panel);
  // A version installed while the program runs takes its place once no phone is logged in.
  VersionMove* versionMove = VersionMove::Start(window.get());
  application->installNativeEventFilter(versionMove);

  const int result = QApplication::exec();

  CLOG(INFO) << "exit";
  StopPhoneWork();
  CorvaneInitHelper::UnInitHttp();
  TellServiceOfTheEnd();
  Singleton<UserAnalyticsManager>::Instance()->UnInit();
  WriteSlidehostConnectionState(false);
  ReleaseLogger();

  listening.reset();
  deferred.reset();
  application->removeNativeEventFilter(versionMove);
  application->removeNativeEventFilter(panel);
  window.reset();
  styleSheet.reset();
  application.reset();
  if (const std::vector<std::string>& successor = versionMove->Successor(); !successor.empty()) {
    VersionMove::RunSuccessor(successor, argv);
    std::_Exit(1);  // nothing could run in this process's place
  }
  return result;
}
