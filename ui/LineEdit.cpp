#include "ui/LineEdit.h"

#include <signal.h>

#include <QEvent>
#include <filesystem>

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"
#include "platform/process/Process.h"
#include "ui/ConfiguredCommand.h"

namespace {

constexpr char kKeyboardSetting[] = "OnScreenKeyboard";
constexpr char kDefaultKeyboard[] = "/usr/bin/onboard";
constexpr long kKeyboardEndWaitMs = 2000;

// The keyboard this program started, shared by every line edit; 0 when none runs.
pid_t startedKeyboard = 0;

// Reaps the started keyboard when it has ended on its own.
void ForgetEndedKeyboard() {
  int exitCode = 0;
  if (startedKeyboard != 0 &&
      platform::Process::Wait(startedKeyboard, 0, exitCode) != platform::Process::WaitResult::kTimedOut) {
    startedKeyboard = 0;
  }
}

}  // namespace

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_InputMethodEnabled);
}

LineEdit::~LineEdit() {
  ForgetEndedKeyboard();
  if (startedKeyboard == 0) {
    return;
  }
  CLOG(INFO) << "end the on-screen keyboard " << startedKeyboard;
  platform::Process::Kill(startedKeyboard, SIGTERM);
  int exitCode = 0;
  if (platform::Process::Wait(startedKeyboard, kKeyboardEndWaitMs, exitCode) == platform::Process::WaitResult::kTimedOut) {
    platform::Process::Kill(startedKeyboard, SIGKILL);
    platform::Process::Wait(startedKeyboard, -1, exitCode);
  }
  startedKeyboard = 0;
}

bool LineEdit::event(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd) {
    StartKeyboard();
  }
  return QLineEdit::event(event);
}

void LineEdit::StartKeyboard() {
  std::vector<std::string> argv;
  if (!ConfiguredCommand::Read(kKeyboardSetting, kDefaultKeyboard, argv)) {
    return;
  }
  ForgetEndedKeyboard();
  if (startedKeyboard != 0 || CommonUtils::FindProcessIdByName(std::filesystem::path(argv[0]).filename().string()) != 0) {
    return;
  }
  pid_t pid = 0;
  if (!platform::Process::Start(argv[0], {argv.begin() + 1, argv.end()}, pid)) {
    return;
  }
  CLOG(INFO) << "started the on-screen keyboard " << argv[0] << " as " << pid;
  startedKeyboard = pid;
  setFocus(Qt::OtherFocusReason);
}
