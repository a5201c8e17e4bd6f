#pragma once

#include <QFont>
#include <QToolButton>

#include "picture/viewer/PictureWindowToolBarWidgetInterface.h"

// A picture window tool bar button that shows a short label (the page counter, such as 3/7) in the
// icon's room above its caption. Its width is fixed by the label it starts with. GUI thread.
class PictureWindowLabelButton : public QToolButton, public PictureWindowToolBarWidgetInterface {
  Q_OBJECT

 public:
  PictureWindowLabelButton(const QString& text, const QString& labelText, int position, QWidget* parent = nullptr);

  void SetPosition(int position) override;
  QString LabelText() const { return labelText_; }

 public slots:
  void TextChanged(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString labelText_;
  QFont labelFont_;
};
