#pragma once

#include <QMenu>

class QAction;

// The main window's title-bar menu: settings, about, help, and the switch to the QR code type that
// is not in use; on a desktop without a system tray also Exit, which the tray's menu offers
// elsewhere. GUI thread only.
class CorvaneMenu : public QMenu {
  Q_OBJECT

 public:
  explicit CorvaneMenu(QWidget* parent);

  void Retranslate();

  // Gives `menu` the program's menu look (dark, with its drawn shadow where a compositing manager
  // runs, a grey frame where none does); the tray's menu shares it.
  static void ApplyLook(QMenu* menu);
  // The style sheet of that look, with or without a compositing manager.
  static QString LookSheet(bool composited);
  // The declarations of that look's frame alone, which the program's other popups share.
  static QString FrameLook(bool composited);

 signals:
  void settingClick();
  void aboutClick();
  void switchToNewQRCodeClicked();
  void switchToOldQRCodeClicked();
  // Exit chosen where there is no tray; the frame asks and ends the program as from the tray.
  void exitClick();

 public slots:
  void helpClick();
  void onSwitchToNewQRCodeClicked();
  void onSwitchToOldQRCodeClicked();

 private:
  QAction* settingAction_;
  QAction* aboutAction_;
  QAction* helpAction_;
  QAction* phoneQRCodeAction_;
  QAction* klassoraQRCodeAction_;
  QAction* exitAction_;
};
