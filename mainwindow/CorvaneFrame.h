#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QSystemTrayIcon>

#include "mainwindow/ScreenLockWatcher.h"
#include "ui/WindowMessageDelivery.h"

class BubbleDialog;
class CorvaneMenuButton;
class CorvanePushButton;
class CorvaneWidget;
class DownloadAppWidget;
class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class UserGuideWidget;

// The program's main window: a frameless frame with its own title bar above the main panel, the
// tray icon with its menu, and the window's message endpoint through which a second copy of the
// program and the elevated service reach it. Closing only hides it in the tray, or minimises it on
// a desktop without a tray, whence nothing would bring a hidden window back; the tray menu's exit
// ends the program (the title-bar menu's, on a desktop without a tray). GUI thread only.
class CorvaneFrame : public QFrame {
  Q_OBJECT

 public:
  // The window class by which the other programs find the main window.
  static constexpr char kWindowClass[] = "Qt5QWindowIcon";

  CorvaneFrame(CorvaneWidget* panel, const QString& title);
  ~CorvaneFrame() override;

  // Runs the first-run guide modally with the frame hidden, then shows the frame. `firstRun`: the
  // guide's box has no parent (at start-up) instead of the frame.
  void ShowUserGuide(bool firstRun);
  // Hides the window in the tray, or minimises it where no tray shows: at a start for the tray (at
  // log-on) as at the close button.
  void PutAway();

 signals:
  void closeWidget();

 public slots:
  void onShowDownloadDialog();
  void onShowInfoPage();
  void onSettingClick();
  void onAboutClick();
  void onTrayOpenClick();
  void onTrayCloseClick();
  void onShowUserGuideWidget();
  void onBackPushButtonClick();
  void onLanguageChange(int index);
  void onTrayiconActivated(QSystemTrayIcon::ActivationReason reason);
  void onShowWindow();
  void onShowTitleInfoPage();
  void onShowTitleBackPage();
  void onBubbleClose();
  void onBubbleShow();
  void onMinimizedClieked();
  void onCloseClicked();
  void onLogoClicked();
  void onInboxFolderPressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QWidget* BuildTitleBar();
  void Retranslate();
  // Brings the first-run guide's box to the front, from the tray while the guide is up.
  void RaiseGuide();
  // The usage event for a guide the user closed, by the page it was on.
  static void SendGuideCloseEvent(const UserGuideWidget& guide);

  bool dragging_ = false;
  QPoint pressGlobalPosition_;
  QPoint pressPosition_;
  QStackedWidget* titleStack_ = nullptr;
  CorvaneWidget* panel_;
  QLabel* titleLabel_ = nullptr;
  CorvanePushButton* backButton_ = nullptr;
  QPushButton* downloadAppButton_ = nullptr;
  QSystemTrayIcon* trayIcon_ = nullptr;
  CorvaneMenuButton* menuButton_ = nullptr;
  QAction* trayOpenAction_ = nullptr;
  QAction* trayExitAction_ = nullptr;
  bool exiting_ = false;
  BubbleDialog* bubble_ = nullptr;
  DownloadAppWidget* downloadPopup_;
  bool bubbleWanted_ = false;
  bool guideShowing_ = false;
  QPointer<QWidget> guideBox_;
  WindowMessageDelivery messages_;
  ScreenLockWatcher screenLock_;
};
