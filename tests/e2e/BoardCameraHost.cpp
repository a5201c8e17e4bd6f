// The board camera of the main program for end-to-end tests: the board-camera controller with its
// device watch (Plugwatch), the calibration window and the colour widget, on the real camera
// library with a simulated camera (CORVANE_CAMERA_SIM names its scenario) and the board-eye
// libraries, in a Qt application on the test's X server. The blackboard picture viewer is a
// recorder that prints what it is handed.
// Commands on stdin, one per line, each answered "OK <command>" once done (or "ERR <command>"):
//   calibrated            the camera's memory gets a calibration, which the corrector takes
//   press                 the camera's photo button
//   unplug | plug         the camera goes or comes, and the device report follows
//   reports <n>           n device arrival reports at once
//   modal | unmodal       a modal dialog, titled "模态", opens or closes
//   calibrate <mode>      the calibration window in mode 0 (size) or 1 (locate), maximised
//   clear                 the camera's log is emptied
//   reads                 prints "READS <n>": the photo-button reads since the log was emptied
//   writes                prints "WRITES <device:property=value>...": the property writes since then
// Prints "PICTURES <folder>", "TEMP <user temp folder>" and "READY" at start; "LOADING",
// "PROGRESS <n>" and "PICTURE <path>" as the viewer is called. Runs until stdin closes.
#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <dlfcn.h>
#include <glog/logging.h>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "companions/boardcamera/BlackboardController.h"
#include "companions/boardcamera/BoardCameraDeviceWatch.h"
#include "companions/boardcamera/BoardEyeCorrectUtils.h"
#include "companions/boardcamera/CameraUtils.h"
#include "companions/calibration/CalibrateWindow.h"
#include "companions/tests/BoardCameraSim.h"
#include "core/gui/InterfaceFonts.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "platform/devnotify/DeviceNotifier.h"
#include "platform/paths/KnownFolders.h"
#include "tests/support/XcbApplication.h"

namespace {

std::mutex printMutex;

void Print(const std::string& line) {
  std::lock_guard<std::mutex> lock(printMutex);
  std::cout << line << std::endl;
}

using Command = std::function<bool(std::istringstream& args)>;

// What udev reports when the board camera is plugged in or pulled out.
void ReportDevice(const char* action) {
  platform::DeviceNotifier::Inject(
      {action, {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", "/devices/pci0000:00/usb1/1-3"},
                {"PRODUCT", "1bcf/1/100"}, {"ID_SERIAL_SHORT", "BOARD01"}}});
}

BlackboardController::PictureViewer PrintingViewer() {
  BlackboardController::PictureViewer viewer;
  viewer.insertPicture = [](const std::wstring& path) {
    Print("PICTURE " + CommonUtils::WideToUtf8(path));
    return true;
  };
  viewer.showLoading = [] {
    Print("LOADING");
    return true;
  };
  viewer.setProgress = [](int percent) { Print("PROGRESS " + std::to_string(percent)); };
  viewer.pictureWindow = [] { return nullptr; };
  return viewer;
}

}  // namespace

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  const std::unique_ptr<QApplication> application = corvane::test::MakeXcbApplication(argc, argv);
  application->setQuitOnLastWindowClosed(false);
  SubstituteInterfaceFonts();
  Singleton<ApplicationSetting>::Instance()->Init();
  BlackboardController* controller = Singleton<BlackboardController>::Instance();
  controller->SetPictureViewer(PrintingViewer());
  Singleton<BoardCameraDeviceWatch>::Instance()->RegisterDeviceChangeCallbacks();

  QDialog* modal = nullptr;
  auto onGui = [&](const std::function<void()>& work) {
    QMetaObject::invokeMethod(application.get(), work, Qt::QueuedConnection);
  };
  std::map<std::string, Command> commands = {
      {"calibrated",
       [](std::istringstream&) {
         if (!Singleton<CameraUtils>::Instance()->WriteCustomData(board_camera_sim::kIdentityCalibration)) return false;
         Singleton<BoardEyeCorrectUtils>::Instance()->ReloadCorrector();
         return true;
       }},
      {"press", [](std::istringstream&) { return board_camera_sim::PressPhotoButton(); }},
      {"unplug",
       [](std::istringstream&) {
         const bool done = board_camera_sim::Unplug();
         ReportDevice("remove");
         return done;
       }},
      {"plug",
       [](std::istringstream&) {
         const bool done = board_camera_sim::Plug();
         ReportDevice("add");
         return done;
       }},
      {"reports",
       [](std::istringstream& args) {
         int count = 0;
         args >> count;
         for (int i = 0; i < count; ++i) ReportDevice("add");
         return count > 0;
       }},
      {"modal",
       [&](std::istringstream&) {
         onGui([&] {
           modal = new QDialog;
           modal->setWindowTitle(QStringLiteral("模态"));
           modal->setModal(true);
           modal->show();
         });
         return true;
       }},
      {"unmodal",
       [&](std::istringstream&) {
         onGui([&] {
           delete modal;
           modal = nullptr;
         });
         return true;
       }},
      {"calibrate",
       [&](std::istringstream& args) {
         int mode = 0;
         if (!(args >> mode)) return false;
         onGui([mode] { (new CalibrateWindow(mode))->showMaximized(); });
         return true;
       }},
      {"clear", [](std::istringstream&) {
         board_camera_sim::ClearLog();
         return true;
       }},
      {"reads",
       [](std::istringstream&) {
         Print("READS " + std::to_string(board_camera_sim::PropertyCalls("property_get", 8)));
         return true;
       }},
      {"writes",
       [](std::istringstream&) {
         std::string line = "WRITES";
         for (const std::string& write : sim_board_camera::PropertyWrites()) line += " " + write;
         Print(line);
         return true;
       }},
  };

  std::thread input([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream args(line);
      std::string name;
      args >> name;
      const auto command = commands.find(name);
      const bool done = command != commands.end() && command->second(args);
      Print((done ? "OK " : "ERR ") + line);
    }
    QMetaObject::invokeMethod(application.get(), [] { QApplication::quit(); }, Qt::QueuedConnection);
  });
  Print("PICTURES " + CommonUtils::WideToUtf8(controller->PictureFolder()));
  Print("TEMP " + platform::KnownFolders::UserTemp());
  Print("READY");
  const int result = application->exec();
  input.join();
  return result;
}
