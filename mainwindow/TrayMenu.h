#pragma once

#include <QMenu>

// The tray icon's menu, in the look of the program's other menus. Qt opens it at the pointer and
// keeps it on the screen (a tray at the bottom right gets it above and left of the pointer). GUI
// thread only.
class TrayMenu : public QMenu {
  Q_OBJECT

 public:
  explicit TrayMenu(QWidget* parent = nullptr);
};
