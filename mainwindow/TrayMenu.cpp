#include "mainwindow/TrayMenu.h"

#include "ui/CorvaneMenu.h"

TrayMenu::TrayMenu(QWidget* parent) : QMenu(parent) { CorvaneMenu::ApplyLook(this); }
