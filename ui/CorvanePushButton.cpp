#include "ui/CorvanePushButton.h"

CorvanePushButton::CorvanePushButton(const QString& iconPath, const QString& colour, int textPixelSize,
                                     QWidget* parent)
    : QPushButton(parent) {
  setStyleSheet("QPushButton { \t\t\t\t\tcolor: rgb(" + colour +
                "); \t\t\t\t\tborder-style: outset; \t\t\t\t\t} \t\t\t\t\t\t\t\t\tQPushButton:pressed { "
                "\t\t\t\t\tcolor: rgba(" +
                colour + ", 76); \t\t\t\t}");
  setCursor(Qt::PointingHandCursor);
  setIcon(QIcon(iconPath));
  QFont textFont = font();
  textFont.setPixelSize(textPixelSize);
  textFont.setFamily("Microsoft YaHei");
  setFont(textFont);
}
