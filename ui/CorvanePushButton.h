#pragma once

#include <QPushButton>

// A flat icon button with coloured text, paler while pressed. GUI thread only.
class CorvanePushButton : public QPushButton {
  Q_OBJECT

 public:
  // `colour`: the text colour as three comma-separated numbers, e.g. "147, 148, 149".
  CorvanePushButton(const QString& iconPath, const QString& colour, int textPixelSize, QWidget* parent);
};
