#pragma once

#include <QWidget>

// The first-run guide's overlay page for a hotspot start that failed (status 4). On Windows 10 or
// later Download opens the maker's Wi-Fi troubleshooting page; on older Windows Restart offers a
// restart of the computer. Cancel closes the overlay. GUI thread only.
class UserGuideWifiFailedWidget : public QWidget {
  Q_OBJECT

 public:
  explicit UserGuideWifiFailedWidget(QWidget* parent = nullptr);

  // The troubleshooting page's address.
  static QString TroubleshootingPage();

 signals:
  void okClicked();
  void cancleClicked();

 public slots:
  void onDownloadButtonPressed();
  void onRestartButtonPressed();
};
