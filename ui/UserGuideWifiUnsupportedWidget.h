#pragma once

#include <QWidget>

// The first-run guide's overlay page for an adapter that cannot host a hotspot (status 7). Its OK closes the overlay
// (cancleClicked). GUI thread only.
class UserGuideWifiUnsupportedWidget : public QWidget {
  Q_OBJECT

 public:
  explicit UserGuideWifiUnsupportedWidget(QWidget* parent = nullptr);

 signals:
  void cancleClicked();
};
