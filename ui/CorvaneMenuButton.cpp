#include "ui/CorvaneMenuButton.h"

#include "ui/CorvaneMenu.h"

CorvaneMenuButton::CorvaneMenuButton(QWidget* parent) : QPushButton(parent), menu_(new CorvaneMenu(this)) {
  setFixedSize(48, 48);
  QPalette colours = palette();
  colours.setColor(QPalette::Button, QColor(39, 40, 43));
  colours.setColor(QPalette::Window, QColor(39, 40, 43));
  setPalette(colours);
  setAutoFillBackground(true);
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(
      "QPushButton { background-image: url(:/fixed/Resources/pull.png); border-style: outset; }"
      "QPushButton:pressed:focus { background-image: url(:/fixed/Resources/pull_clicked.png); }"
      "QPushButton:hover { background-image: url(:/fixed/Resources/pull_hover.png); }");
  connect(this, &QPushButton::clicked, this, &CorvaneMenuButton::popupmenu);
}

void CorvaneMenuButton::Retranslate() { menu_->Retranslate(); }

void CorvaneMenuButton::popupmenu() { menu_->exec(mapToGlobal(QPoint(-3, height() + 1))); }
