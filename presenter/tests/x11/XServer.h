#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/X11Windows.h"

#include "presenter/overlays/XlibThreads.h"
#include "tests/support/XvfbDisplay.h"

namespace corvane::test {

// A private 1920 x 1080 X server for one case, with Xlib made thread-safe first. Skips the case
// when Xvfb is not installed.
class XServer : public ::testing::Test {
 protected:
  void SetUp() override {
    XlibThreads::Init();
    if (!XvfbDisplay::Installed()) {
      GTEST_SKIP() << "Xvfb is not installed";
    }
    ASSERT_TRUE(xvfb_.Start("1920x1080"));
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
  }

  void TearDown() override {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

  // Where a case keeps a screenshot named `name`: the folder CORVANE_TEST_SHOTS names, to look at
  // by hand, else the case's temporary folder.
  static std::string ShotPath(const std::string& name) {
    const char* folder = std::getenv("CORVANE_TEST_SHOTS");
    return (folder != nullptr ? std::string(folder) + "/" : ::testing::TempDir()) + name;
  }

  XvfbDisplay xvfb_;
  Display* display_ = nullptr;
};

}  // namespace corvane::test
