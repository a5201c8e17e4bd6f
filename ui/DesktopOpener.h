#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

// Opens what the teacher clicked (a web page, a folder, the network settings) with the desktop's
// programs, and tells the teacher in the program's message box when the desktop could not open
// it: no opener or settings program installed, or the opener found nothing to open it with. The
// box is centred on `parent`'s window (placed by the window system when that has gone). GUI
// thread only.
class DesktopOpener {
  Q_DECLARE_TR_FUNCTIONS(DesktopOpener)

 public:
  static void OpenWebPage(const QString& address, QWidget* parent);
  static void OpenFolder(const QString& folder, QWidget* parent);
  // `opened`: what the network utilities' opening returned.
  static void NetworkSettingsOpened(bool opened, QWidget* parent);

 private:
  static void Open(const QString& target, const QString& failure, QWidget* parent);
  // `address`: what the teacher is to open elsewhere, shown whole on a line of its own.
  static void Tell(const QString& text, const QString& address, QWidget* parent);
};
