#pragma once

#include <QLabel>
#include <QTimer>

// A label that emits clicked() after a given number of presses, each within 700 ms of the one
// before; a longer pause starts the count anew. GUI thread only.
class ClickableLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickableLabel(QWidget* parent = nullptr);

  void SetRequiredClickCount(unsigned count);

 signals:
  void clicked();

 public slots:
  void OnResetClickedCount();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  unsigned clickedCount_ = 0;
  unsigned requiredCount_ = 1;
  QTimer resetTimer_;
};
