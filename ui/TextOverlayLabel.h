#pragma once

#include "ui/ClickableLabel.h"

// A clickable label that can show a text over its picture on a pale veil. GUI thread only.
class TextOverlayLabel : public ClickableLabel {
  Q_OBJECT

 public:
  explicit TextOverlayLabel(QWidget* parent = nullptr);

  void SetOverlayText(const QString& text);
  bool IsOverlayTextEmpty() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString overlayText_;
};
