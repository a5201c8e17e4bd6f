// The PC side of the phone's presenter features for end-to-end tests: the phone link's servers
// and dispatcher, the slide-show processor, the file processor (act 5) with its data server on
// TCP 7992 (slide images), and the fake presentation application in one process,
// with the Qt application and the widget factory on the main thread. A stand-in login keeps the
// phone (act 1 cmd 1, answered with act 1 cmd 22).
// Options: --wps <absolute path> names the WPS library in a configuration of the host's own.
// Commands on stdin, one per line, each answered "OK <command>" once done (or "ERR <command>"):
//   reset                         the application is ended; its decks are gone
//   deck <path> <slides> [<w> <h>] opens a deck of that many slides (points, default 720 x 540)
//   next | prev                   the teacher steps the running show on the PC
//   end                           the teacher ends the show
//   black on|off                  the teacher switches the black screen
//   busy on|off                   the application rejects every call as busy
//   hang <ms>                     the next call into the application hangs that long
//   timing <wait ms> <pause ms>   the library calls' wait and the pause before a call is tried
//                                 again (the program's: 10000 and 500), for tests that wait them out
//   jumplate <ms>                 the next jump to a slide lands that long after its call returned
//   wps open|closed               what the test WPS library reports
//   window <l> <t> <r> <b>        where the slide-show window lies
//   cover <l> <t> <r> <b> <#rgb>  a plain window of that colour, titled "cover", over what is there
//   uncover                       closes it
//   closebutton on|off            shows or hides the screen annotation's close button, as the
//                                 phone's session does
//   probe                         answered once the GUI thread has run it, after what waited there
//   ink <strokes>                 OK when the screen annotation is shown, its page holds that many
//                                 strokes and its canvas shows them (is not being drawn anew); the
//                                 window is then painted from it at once
// The phone's presenter tools (laser pen, spotlight, magnifier, mask, screen annotation) take
// their commands as in the program.
// Later presenter tools add their commands to the table in main. Prints "TEMP <user temp folder>"
// and "READY" once the phone link listens; runs until stdin closes.
#include <QApplication>
#include <QColor>
#include <QMetaObject>
#include <QWidget>
#include <dlfcn.h>
#include <glog/logging.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/GlobalConfig.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/network/NetworkPhoneLink.h"
#include "platform/automation/fake/FakeDeck.h"
#include "platform/automation/fake/FakePresentationApp.h"
#include "platform/json/JsonMembers.h"
#include "platform/paths/KnownFolders.h"
#include "presenter/annotation/AnnotationController.h"
#include "presenter/annotation/ScreenAnnotation.h"
#include "presenter/slideshow/DeckforgeController.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"
#include "startup/PhoneFeatures.h"
#include "tests/e2e/HostLogin.h"
#include "tests/e2e/HostPhone.h"

namespace {

std::mutex outputMutex;

void Print(const std::string& line) {
  std::lock_guard<std::mutex> lock(outputMutex);
  std::cout << line << std::endl;
}

using Command = std::function<bool(std::istringstream& args)>;

// The test WPS library's switch, when the host was given one.
void SetWpsOpen(const std::string& path, bool open) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return;
  if (auto set = reinterpret_cast<void (*)(bool)>(dlsym(module, "fakewps_SetOpen"))) set(open);
  dlclose(module);
}

bool OnOff(std::istringstream& args, bool& value) {
  std::string word;
  args >> word;
  value = word == "on" || word == "open";
  return word == "on" || word == "off" || word == "open" || word == "closed";
}

}  // namespace

int main(int argc, char** argv) {
  FLAGS_logtostderr = true;
  google::InitGoogleLogging(argv[0]);
  std::string wpsPath;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--wps") wpsPath = argv[i + 1];
  }
  std::string config = platform::KnownFolders::UserTemp() + "/presenter-host.ini";
  std::ofstream(config) << "[GENERAL]\n" << (wpsPath.empty() ? "" : "WpsLibrary=" + wpsPath + "\n");
  GlobalConfig::SetPathForTesting(config);
  // The tests' fake Deckforge answers every request, though slowly on a busy machine: whether its
  // export is used is under test, not how soon it comes.
  DeckforgeController::SetAnswerWaitForTesting(20000);

  // The tools' windows draw on raster surfaces only, as the program's start-up has them.
  QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
  QApplication application(argc, argv);
  // The tools' windows come and go; the host ends only when its input closes.
  application.setQuitOnLastWindowClosed(false);
  WidgetFactory::WindowMakers makers;
  makers.screenAnnotation = [] { return new ScreenAnnotation(); };
  Singleton<WidgetFactory>::Instance()->SetWindowMakers(makers);
  platform::automation::FakePresentationApp app;

  HostPhone phone;
  Singleton<ApplicationSetting>::Instance()->Init();
  Singleton<ClientController>::Instance();
  PhoneFeatureRegistry* features = PhoneFeatureRegistry::Instance();
  features->UseLink(phone);
  HostLogin session(phone);
  features->Register(session, 0);
  using Feature = PhoneFeatures::Feature;
  PhoneFeatures::Join(*features, {Feature::kPresenter, Feature::kFileAction, Feature::kAnnotation, Feature::kSpotlight,
                                  Feature::kLaserPen, Feature::kMagnifier, Feature::kMask});
  if (!Singleton<NetworkController>::Instance()->InitPhoneLink(1) ||
      ZLNetworkManager::GetInstance()->StartFileDataServer() != 0) {
    std::cerr << "listen network fail,port is used" << std::endl;
    return 1;
  }

  // The test's own window, made and closed on the GUI thread.
  QWidget* cover = nullptr;
  auto onGui = [&](const std::function<void()>& work) {
    QMetaObject::invokeMethod(&application, work, Qt::BlockingQueuedConnection);
  };

  std::map<std::string, Command> commands = {
      {"reset", [&](std::istringstream&) { app.Kill(); return true; }},
      {"deck",
       [&](std::istringstream& args) {
         platform::automation::FakeDeck deck;
         args >> deck.fullName >> deck.slideCount;
         if (!(args >> deck.slideWidth >> deck.slideHeight)) {
           deck.slideWidth = 720;
           deck.slideHeight = 540;
         }
         deck.endingSlide = deck.slideCount;
         app.OpenDeck(deck);
         return deck.slideCount > 0;
       }},
      {"next", [&](std::istringstream&) { app.TeacherStep(1); return true; }},
      {"prev", [&](std::istringstream&) { app.TeacherStep(-1); return true; }},
      {"end", [&](std::istringstream&) { app.EndShow(); return true; }},
      {"black",
       [&](std::istringstream& args) {
         bool on = false;
         if (!OnOff(args, on)) return false;
         app.TeacherBlackScreen(on);
         return true;
       }},
      {"busy",
       [&](std::istringstream& args) {
         bool on = false;
         if (!OnOff(args, on)) return false;
         app.SetBusy(on);
         return true;
       }},
      {"hang",
       [&](std::istringstream& args) {
         long ms = 0;
         if (!(args >> ms) || ms <= 0) return false;
         app.HangNextCall(std::chrono::milliseconds(ms));
         return true;
       }},
      {"timing",
       [&](std::istringstream& args) {
         SlideLibraryWorker::Timing timing;
         if (!(args >> timing.waitMs >> timing.retryPauseMs) || timing.waitMs <= 0 || timing.retryPauseMs < 0) {
           return false;
         }
         ZLPresenterActionProcessor::Instance()->SetLibraryTimingForTesting(timing);
         return true;
       }},
      {"jumplate",
       [&](std::istringstream& args) {
         long ms = 0;
         if (!(args >> ms) || ms <= 0) return false;
         app.DelayNextJump(std::chrono::milliseconds(ms));
         return true;
       }},
      {"wps",
       [&](std::istringstream& args) {
         bool open = false;
         if (!OnOff(args, open) || wpsPath.empty()) return false;
         SetWpsOpen(wpsPath, open);
         return true;
       }},
      {"cover",
       [&](std::istringstream& args) {
         int l = 0, t = 0, r = 0, b = 0;
         std::string name;
         if (!(args >> l >> t >> r >> b >> name) || r <= l || b <= t || !QColor::isValidColor(name.c_str())) {
           return false;
         }
         onGui([&] {
           delete cover;
           cover = new QWidget(nullptr, Qt::FramelessWindowHint);
           cover->setWindowTitle("cover");
           cover->setAutoFillBackground(true);
           QPalette palette = cover->palette();
           palette.setColor(QPalette::Window, QColor(name.c_str()));
           cover->setPalette(palette);
           cover->setGeometry(l, t, r - l, b - t);
           cover->show();
           cover->raise();
         });
         return true;
       }},
      {"uncover",
       [&](std::istringstream&) {
         onGui([&] {
           delete cover;
           cover = nullptr;
         });
         return true;
       }},
      {"closebutton",
       [&](std::istringstream& args) {
         bool on = false;
         if (!OnOff(args, on)) return false;
         AnnotationController* controller = Singleton<AnnotationController>::Instance();
         if (on) {
           controller->ShowCloseButton();
         } else {
           controller->HideCloseButton();
         }
         return true;
       }},
      {"probe",
       [&](std::istringstream&) {
         onGui([] {});
         return true;
       }},
      {"ink",
       [&](std::istringstream& args) {
         int strokes = -1;
         if (!(args >> strokes)) return false;
         bool shown = false;
         onGui([&] {
           for (QWidget* widget : QApplication::topLevelWidgets()) {
             auto* window = qobject_cast<ScreenAnnotation*>(widget);
             if (window != nullptr && window->isVisible() && window->PageStrokes() == strokes &&
                 !window->Engine().Redrawing()) {
               window->repaint();
               shown = true;
             }
           }
         });
         return shown;
       }},
      {"window",
       [&](std::istringstream& args) {
         RECT rect;
         if (!(args >> rect.left >> rect.top >> rect.right >> rect.bottom)) return false;
         app.SetShowWindowRect(rect);
         return true;
       }},
  };

  std::thread input([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream args(line);
      std::string name;
      args >> name;
      auto command = commands.find(name);
      bool ok = command != commands.end() && command->second(args);
      Print((ok ? "OK " : "ERR ") + line);
    }
    QMetaObject::invokeMethod(&application, [] { QApplication::quit(); }, Qt::QueuedConnection);
  });
  Print("TEMP " + platform::KnownFolders::UserTemp());
  Print("READY");
  int code = application.exec();
  input.join();
  delete cover;
  ZLNetworkManager::GetInstance()->StopFileDataServer();
  return code;
}
