#pragma once

#include <QWidget>

// Dims its parent and hosts a page at the top of it; closes (and deletes itself and the page) when
// the page emits cancleClicked(). The caller shows it. GUI thread only.
class OverlayPopupWidget : public QWidget {
  Q_OBJECT

 public:
  OverlayPopupWidget(QWidget* parent, QWidget* content, int topOffset);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
