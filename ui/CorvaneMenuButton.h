#pragma once

#include <QPushButton>

class CorvaneMenu;

// The title bar's menu button; a click opens its menu just below it. GUI thread only.
class CorvaneMenuButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CorvaneMenuButton(QWidget* parent);

  // The frame connects to the menu's signals.
  CorvaneMenu* GetMenu() const { return menu_; }
  void Retranslate();

 public slots:
  void popupmenu();

 private:
  CorvaneMenu* menu_;
};
