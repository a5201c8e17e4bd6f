#pragma once

#include <QApplication>
#include <QScreen>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace corvane::test {

// The process's application object on the headless platform, made on first use by the calling
// (GUI) thread. Environment variables that Qt reads at start-up must be set before the first call.
inline QApplication& OffscreenApp() {
  static int argc = 1;
  static char* argv[] = {program_invocation_short_name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  // Qt's list of screens is a static that goes at exit before the leak check runs: the screen is
  // kept here so that its platform objects stay reachable, as the application itself is.
  static QScreen* const screen = QGuiApplication::primaryScreen();
  (void)screen;
  return *app;
}

// Runs the GUI thread's event loop until `done` holds or a generous time has passed.
inline bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace corvane::test
