#include "picture/viewer/PictureWindowLabelButton.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

namespace {

// The label is half as large again as the caption.
constexpr double kLabelScale = 1.5;
constexpr int kIconRoom = 32;

}  // namespace

PictureWindowLabelButton::PictureWindowLabelButton(const QString& text, const QString& labelText, int position,
                                                   QWidget* parent)
    : QToolButton(parent), labelText_(labelText) {
  setFont(ButtonFont(font()));
  labelFont_ = font();
  labelFont_.setPixelSize(static_cast<int>(font().pixelSize() * kLabelScale));
  QPixmap room(kIconRoom, kIconRoom);
  room.fill(Qt::transparent);
  setIcon(QIcon(room));
  setText(text);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setFixedHeight(ButtonHeight());
  setFixedWidth(ButtonWidth(QFontMetrics(labelFont_).horizontalAdvance(labelText_)));
  SetPosition(position);
}

void PictureWindowLabelButton::SetPosition(int position) {
  const QString style = PositionStyle(metaObject()->className(), position, true);
  if (style.isEmpty()) {
    return;
  }
  position_ = position;
  setStyleSheet(style);
}

void PictureWindowLabelButton::TextChanged(const QString& text) {
  labelText_ = text;
  repaint();
}

void PictureWindowLabelButton::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  QPainter painter(this);
  painter.setFont(labelFont_);
  painter.setPen(QColor(isDown() ? 0x333333 : 0x666666));
  const QFontMetrics metrics(labelFont_);
  painter.drawText((width() - metrics.horizontalAdvance(labelText_)) / 2, metrics.height(), labelText_);
}
