#pragma once

#include <QWidget>

// The first-run guide's overlay page for a wireless adapter that is not started (status 6). Its OK closes the overlay
// (cancleClicked). GUI thread only.
class UserGuideWifiUnstartedWidget : public QWidget {
  Q_OBJECT

 public:
  explicit UserGuideWifiUnstartedWidget(QWidget* parent = nullptr);

 signals:
  void cancleClicked();
};
