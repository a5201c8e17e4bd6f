#pragma once

#include <QWidget>

// The body of the failure dialog for an adapter that cannot host a hotspot (status 7). OK accepts the box.
// GUI thread only.
class WirelessAdapterUnsupportedWidget : public QWidget {
  Q_OBJECT

 public:
  explicit WirelessAdapterUnsupportedWidget(QWidget* parent = nullptr);

 signals:
  void okClicked();
};
