#include "ui/TextOverlayLabel.h"

#include <QPainter>

TextOverlayLabel::TextOverlayLabel(QWidget* parent) : ClickableLabel(parent) {}

void TextOverlayLabel::SetOverlayText(const QString& text) {
  overlayText_ = text;
  update();
}

bool TextOverlayLabel::IsOverlayTextEmpty() const { return overlayText_.isEmpty(); }

void TextOverlayLabel::paintEvent(QPaintEvent* event) {
  ClickableLabel::paintEvent(event);
  if (overlayText_.isEmpty()) {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), QColor("#e5efefef"));
  QFont textFont = painter.font();
  textFont.setPointSize(12);
  textFont.setFamily("微软雅黑");
  painter.setFont(textFont);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, overlayText_);
}
