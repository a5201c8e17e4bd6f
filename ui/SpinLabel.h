#pragma once

#include <QLabel>
#include <QTimer>

// A label whose picture turns by 15 degrees every 60 ms while it is visible. GUI thread only.
class SpinLabel : public QLabel {
  Q_OBJECT

 public:
  explicit SpinLabel(QWidget* parent = nullptr);

 public slots:
  void OnUpdate();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int angle_ = 0;
};
