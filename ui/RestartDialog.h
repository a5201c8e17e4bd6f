#pragma once

#include <QWidget>

// The body of the box that asks whether to restart the computer now. Restart runs the restart
// command of the global configuration ("RestartCommand"), then emits okClicked(). GUI thread only.
class RestartDialog : public QWidget {
  Q_OBJECT

 public:
  explicit RestartDialog(QWidget* parent);

 signals:
  void okClicked();
  void cancleClicked();

 public slots:
  void onRestartButtonPressed();
};
