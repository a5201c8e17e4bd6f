// The main program's update check for end-to-end tests: the update manager with the real update
// client library, as the update dialog drives it. The manager keeps "VeskUpdateInfo.txt" in the
// user's configuration folder (Tavix/<program name> under XDG_CONFIG_HOME). Prints "ready", then
// answers one line on stdout per line on stdin:
//   init   "init <1|0> key=<app key> version=<own version>" (VeskUpdateManager::Init)
//   check  "check <result>": starts a check and waits for its end (1 an update, 2 none, 3 failed)
//   about <png>  "about <text>": the about page's update dialog as a teacher opens it (it checks
//          while it is built), its text once it is built, and its picture saved to <png>
//   run    "run <1|0>" (VeskUpdateManager::RunPackage)
// Ends a check that still runs, releases the library and ends with 0 when stdin closes. The log
// goes to stderr.
#include <glog/logging.h>

#include <QApplication>
#include <QLabel>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "tests/support/XcbApplication.h"
#include "ui/UpdateWidget.h"
#include "update/manager/VeskUpdateChecker.h"
#include "update/manager/VeskUpdateManager.h"

namespace {

// A check waits at most for the library's own limit on the service's answer; this is well above.
constexpr auto kCheckLimit = std::chrono::seconds(150);
constexpr auto kCheckPoll = std::chrono::milliseconds(20);

// The result of a check started now, or 0 when it has not ended within kCheckLimit.
int CheckResult(VeskUpdateChecker& checker) {
  checker.StartCheck();
  const auto deadline = std::chrono::steady_clock::now() + kCheckLimit;
  int result = checker.GetResult();
  while (result == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kCheckPoll);
    result = checker.GetResult();
  }
  return result;
}

// The dialog's text once it has checked; its picture goes to `png`. The application is made for
// the first dialog: the other commands show nothing.
std::string AboutText(std::unique_ptr<QApplication>& application, int& argc, char** argv, const std::string& png) {
  if (!application) {
    application = corvane::test::MakeXcbApplication(argc, argv);
  }
  UpdateWidget widget(nullptr);
  widget.show();
  QApplication::processEvents();
  if (!widget.grab().save(QString::fromStdString(png))) {
    std::cerr << "the picture was not saved: " << png << std::endl;
  }
  return widget.findChild<QLabel*>("labelText")->text().toStdString();
}

// A check the dialog left running ends (its wait is cancelled) before the library is released.
void EndCheck(VeskUpdateManager& manager, VeskUpdateChecker& checker) {
  manager.CancelStep();
  const auto deadline = std::chrono::steady_clock::now() + kCheckLimit;
  while (checker.GetResult() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kCheckPoll);
  }
}

}  // namespace

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  std::unique_ptr<QApplication> application;
  VeskUpdateManager* manager = Singleton<VeskUpdateManager>::Instance();
  // The dialog's own checker.
  VeskUpdateChecker& checker = *Singleton<VeskUpdateChecker>::Instance();
  std::cout << "ready" << std::endl;
  std::string command;
  while (std::getline(std::cin, command)) {
    if (command == "init") {
      const bool ok = manager->Init();
      std::cout << "init " << ok << " key=" << CommonUtils::GetAppKey() << " version=" << CommonUtils::GetAppVersion()
                << std::endl;
    } else if (command == "check") {
      std::cout << "check " << CheckResult(checker) << std::endl;
    } else if (command.rfind("about ", 0) == 0) {
      std::cout << "about " << AboutText(application, argc, argv, command.substr(6)) << std::endl;
    } else if (command == "run") {
      std::cout << "run " << manager->RunPackage() << std::endl;
    } else {
      std::cout << "unknown " << command << std::endl;
    }
  }
  EndCheck(*manager, checker);
  manager->Release();
  return 0;
}
