#pragma once

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace corvane::test {

// The process's application on the X display in DISPLAY, its widgets drawn on raster surfaces as
// the program's start-up has them. On Qt's default surfaces the X platform would load Mesa's OpenGL
// driver for the first window, which the program never does; the driver keeps a buffer of its own
// start in its globals, which the leak check reports as lost once the driver is unloaded at exit.
inline std::unique_ptr<QApplication> MakeXcbApplication(int& argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace corvane::test
