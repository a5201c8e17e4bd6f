#pragma once

#include <QWidget>

// The body of the failure dialog for a wireless adapter that is not started (status 6). OK accepts the box.
// GUI thread only.
class WirelessAdapterUnstartedWidget : public QWidget {
  Q_OBJECT

 public:
  explicit WirelessAdapterUnstartedWidget(QWidget* parent = nullptr);

 signals:
  void okClicked();
};
