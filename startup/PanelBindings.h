#pragma once

#include "mainwindow/CorvaneWidget.h"

// The main panel's links bound to the program's hotspot, phone link, panel board, notices and
// blackboard camera. Start-up hands them to the panel when it makes it; the bound calls go to the
// process-wide objects.
class PanelBindings {
 public:
  static CorvaneWidget::Links Product();
};
