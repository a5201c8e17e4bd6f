#pragma once

#include <QMenu>

class QAction;

// The main window's title-bar menu: settings, about, help, and the switch to the QR code type that
// is not in use. GUI thread only.
class CorvaneMenu : public QMenu {
  Q_OBJECT

 public:
  explicit CorvaneMenu(QWidget* parent);

  void Retranslate();

 signals:
  void settingClick();
  void aboutClick();
  void switchToNewQRCodeClicked();
  void switchToOldQRCodeClicked();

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
};
