#include "mainwindow/TrayMenu.h"

#include <QCursor>

TrayMenu::TrayMenu(QWidget* parent) : QMenu(parent) {}

void TrayMenu::showEvent(QShowEvent* event) {
  move(QCursor::pos());
  QMenu::showEvent(event);
}
