#pragma once

#include <QWidget>

#include "platform/winmsg/WindowMessageEndpoint.h"

// The program's top-level window until the main window is built: a plain window titled with the
// product name that takes the window messages of the main window, so that a second copy finds it
// and message 2024 brings it up. Lives on the GUI thread; messages arrive on the endpoint's thread
// and are queued to the GUI thread.
class StartupWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr unsigned kShowMessage = 2024;

  StartupWindow();
  ~StartupWindow() override;

 private slots:
  void onShowRequested();

 private:
  platform::WindowMessageEndpoint endpoint_;
};
