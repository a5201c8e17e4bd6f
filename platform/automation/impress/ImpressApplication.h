#pragma once

#include <json/value.h>

#include <chrono>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/geometry/Rect.h"

namespace platform::automation {

class EventConnectionPoint;
class ImpressBridge;

// LibreOffice Impress as the presentation application, registered as "PowerPoint.Application":
// creating the object reaches the office on its UNO pipe through the helper process, and starts
// the office with that pipe when none answers (an office the user already runs takes the
// request to listen on it from the new start). A creation that finds the office still starting
// fails, and a later one reaches it. A helper whose office has gone is replaced on the next
// creation. The office keeps the pipe's socket in the machine-wide /tmp, where another user may
// listen under its name first: the helper refuses such a pipe, and the office is then started on
// a newly drawn one. While installed, the desktop finds the office's show window as the
// presentation application's (ImpressDesktop). Any thread.
class ImpressApplication {
 public:
  struct Options {
    std::string soffice = "/usr/bin/soffice";
    std::string pipe;                      // the UNO pipe name; one drawn at random when empty
    std::vector<std::string> officeArgs;  // more arguments for a started office
  };

  explicit ImpressApplication(Options options);
  ~ImpressApplication();
  ImpressApplication(const ImpressApplication&) = delete;
  ImpressApplication& operator=(const ImpressApplication&) = delete;

  // Whether the office program is installed where the options say.
  static bool Installed(const std::string& soffice = "/usr/bin/soffice");
  // The helper script in the program's libraries' folder (platform::KnownFolders::ProgramLibraries()).
  static std::string HelperScript();

  void Install();
  void Uninstall();

  // The application object; raises AutomationError (server execution failure) without an office.
  DispatchPtr CreateApplication();

 private:
  // A helper on the office, starting the office when none answers; null without one.
  std::shared_ptr<ImpressBridge> Reach();
  std::shared_ptr<ImpressBridge> Connect(int waitSeconds);
  // Gives up a pipe another user listens on: the next start is at once, on a new name.
  void Redraw();
  bool StartOffice() const;
  // The helper's answer to a question about the office's screen (impress_bridge.py); null
  // without an office, or while one is starting.
  Json::Value AskOffice(const char* kind);
  // Where the running show's window lies; none without a show.
  std::optional<RECT> ShowWindowRect();
  // A click on the show: whether it left the show's black screen.
  bool LeaveBlackScreen();

  Options options_;
  std::mutex mutex_;
  std::shared_ptr<ImpressBridge> bridge_;
  std::shared_ptr<EventConnectionPoint> events_;
  std::optional<std::chrono::steady_clock::time_point> officeStarted_;
};

}  // namespace platform::automation
