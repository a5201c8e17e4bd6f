#pragma once

#include <QApplication>
#include <cstdlib>

namespace corvane::test {

// The process's application object on the headless platform, made on first use by the calling
// (GUI) thread.
inline QApplication& OffscreenApp() {
  static int argc = 1;
  static char name[] = "corvane_presenter_tests";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace corvane::test
