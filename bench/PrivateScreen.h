#pragma once

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tests/support/CompositeManager.h"
#include "tests/support/XvfbDisplay.h"

// The screen of the benchmarks that time what reaches it: a private Xvfb of 1920 x 1080 with a
// compositing manager, and the Qt application drawing on it through X11. Kept while the
// benchmarks run. Include after Qt's other headers: it brings in Xlib.
class PrivateScreen {
 public:
  // False, with a message, when Xvfb or xcompmgr is missing or does not start.
  bool Start(int& argc, char** argv) {
    if (!corvane::test::XvfbDisplay::Installed() || !xvfb_.Start("1920x1080") || !compositor_.Start()) {
      std::fprintf(stderr, "needs Xvfb and xcompmgr\n");
      return false;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    application_ = std::make_unique<QApplication>(argc, argv);
    return true;
  }

  // From here on the screen is a plain X server, as a desktop without a compositing manager.
  void EndCompositor() { compositor_.Stop(); }
  // The compositing manager back, as after EndCompositor; false when it did not take the screen.
  bool RestartCompositor() { return compositor_.Start(); }

 private:
  corvane::test::XvfbDisplay xvfb_;
  corvane::test::CompositeManager compositor_;
  std::unique_ptr<QApplication> application_;
};
