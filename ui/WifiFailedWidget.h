#pragma once

#include <QWidget>

// The body of the failure dialog for a hotspot start that failed (status 4). On Windows 10 or
// later it explains and closes (Confirm rejects the box); on older Windows it offers a restart of
// the computer, and only a restart that was accepted accepts the box. GUI thread only.
class WifiFailedWidget : public QWidget {
  Q_OBJECT

 public:
  explicit WifiFailedWidget(QWidget* parent = nullptr);

 signals:
  void okClicked();
  void cancleClicked();

 public slots:
  void onConfirmButtonPressed();
  void onRestartButtonPressed();

 private:
  void BuildWin10Form();
  void BuildForm();
};
