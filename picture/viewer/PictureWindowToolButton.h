#pragma once

#include <QIcon>
#include <QToolButton>

#include "picture/viewer/PictureWindowToolBarWidgetInterface.h"

// A text-under-icon button of a picture window tool bar, with its own icons for the pressed and the
// checked state. GUI thread.
class PictureWindowToolButton : public QToolButton, public PictureWindowToolBarWidgetInterface {
  Q_OBJECT

 public:
  // Icon paths may be empty (no icon).
  PictureWindowToolButton(const QString& text, const QString& normalIcon, const QString& pressedIcon,
                          const QString& checkedIcon, int position, QWidget* parent = nullptr);

  void SetPosition(int position) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QIcon checkedIcon_;
  QIcon pressedIcon_;
};
