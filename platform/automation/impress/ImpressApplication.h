#pragma once

#include <json/value.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/automation/impress/OfficeLauncher.h"
#include "platform/automation/impress/OfficePipe.h"
#include "platform/geometry/Rect.h"

namespace platform::automation {

class EventConnectionPoint;
class ImpressBridge;

// LibreOffice Impress as the presentation application, registered as "PowerPoint.Application":
// creating the object reaches the office on its UNO pipe (OfficePipe) through the helper process.
// When none answers there while the user's office runs, the office is asked to listen on it
// (OfficeLauncher); without an office the creation fails at once, and no office is started: no
// office, no deck, no show. A creation that finds the office still taking the request fails, and a
// later one reaches it. A helper whose office has gone is replaced on the next creation. Another
// user who listens under a pipe's name is refused by the helper, and the office is then asked to
// listen on a newly drawn one. An office that came of this program's request (the user's ended
// meanwhile) ends with the object, its own process and children too, unless it holds a document;
// so it does when the program is killed (the helper, told it is the program's, ends it when the
// program goes without a word); the user's office is never ended.
// While installed, the desktop finds the office's show window as the presentation application's
// (ImpressDesktop). Any thread.
class ImpressApplication {
 public:
  struct Options {
    std::string soffice = "/usr/bin/soffice";
    std::string pipe;                      // the UNO pipe name; one drawn (OfficePipe::Draw) when empty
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
  // A helper on the office, asking the user's office to listen when none answers; null without one.
  std::shared_ptr<ImpressBridge> Reach();
  std::shared_ptr<ImpressBridge> Connect(int waitSeconds);
  // Gives up a pipe another user listens on: the next request to listen is at once, on a new name.
  void Redraw();
  // Ends what this program's starts of the office left, with their children: the office one of them
  // became too, unless it holds a document.
  void EndStartedOffice();
  // The helper's answer to a question about the office's screen (impress_bridge.py); null
  // without an office, or while one is starting.
  Json::Value AskOffice(const char* kind);
  // Where the running show's window lies; none without a show.
  std::optional<RECT> ShowWindowRect();
  // A click on the show: whether it left the show's black screen.
  bool LeaveBlackScreen();

  Options options_;
  std::unique_ptr<OfficePipe> pipe_;
  OfficeLauncher launcher_;
  std::mutex mutex_;
  std::shared_ptr<ImpressBridge> bridge_;
  std::shared_ptr<EventConnectionPoint> events_;
  // When the office was last asked to listen on the pipe.
  std::optional<std::chrono::steady_clock::time_point> asked_;
};

}  // namespace platform::automation
