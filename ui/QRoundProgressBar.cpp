#include "ui/QRoundProgressBar.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

QRoundProgressBar::QRoundProgressBar(QWidget* parent) : QWidget(parent) {}

void QRoundProgressBar::setRange(double min, double max) {
  min_ = std::min(min, max);
  max_ = std::max(min, max);
  value_ = std::clamp(value_, min_, max_);
  update();
}

void QRoundProgressBar::setMinimum(double min) { setRange(min, max_); }

void QRoundProgressBar::setMaximum(double max) { setRange(min_, max); }

void QRoundProgressBar::setValue(double value) {
  if (value_ != value) {
    value_ = std::clamp(value, min_, max_);
    update();
  }
}

void QRoundProgressBar::setValue(int value) { setValue(static_cast<double>(value)); }

void QRoundProgressBar::setBarStyle(BarStyle style) {
  if (style != barStyle_) {
    barStyle_ = style;
    update();
  }
}

void QRoundProgressBar::setOutlinePenWidth(double width) {
  if (width != outlinePenWidth_) {
    outlinePenWidth_ = width;
    update();
  }
}

void QRoundProgressBar::setDataPenWidth(double width) {
  if (width != dataPenWidth_) {
    dataPenWidth_ = width;
    update();
  }
}

void QRoundProgressBar::setFormat(const QString& format) {
  if (format != format_) {
    format_ = format;
    valueFormatChanged();
  }
}

void QRoundProgressBar::setDecimals(int count) {
  if (count >= 0 && count != decimals_) {
    decimals_ = count;
    valueFormatChanged();
  }
}

void QRoundProgressBar::setTextColor(const QColor& colour) { textColor_ = colour; }

void QRoundProgressBar::setValueColor(const QColor& colour) { valueColor_ = colour; }

void QRoundProgressBar::setBaseColor(const QColor& colour) { baseColor_ = colour; }

void QRoundProgressBar::paintEvent(QPaintEvent*) {
  const double outerRadius = std::min(width(), height());
  if (outerRadius < 1) {
    return;
  }
  const QRectF baseRect(1, 1, outerRadius - 2, outerRadius - 2);
  QImage buffer(static_cast<int>(outerRadius), static_cast<int>(outerRadius), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&buffer);
  painter.setRenderHint(QPainter::Antialiasing);

  drawBackground(painter, buffer.rect());
  drawBase(painter, baseRect);
  // An empty range has no share to draw.
  const double range = max_ - min_;
  if (value_ != min_ && range > 0) {
    drawValue(painter, baseRect, value_, 360.0 / range * (value_ - min_));
  }
  QRectF innerRect;
  double innerRadius = 0;
  calculateInnerRect(baseRect, outerRadius, innerRect, innerRadius);
  drawInnerBackground(painter, innerRect);
  drawText(painter, innerRect, innerRadius, value_);
  painter.end();

  QPainter widgetPainter(this);
  widgetPainter.fillRect(baseRect, palette().window());
  widgetPainter.drawImage(0, 0, buffer);
}

void QRoundProgressBar::drawBackground(QPainter& painter, const QRectF& baseRect) {
  painter.fillRect(baseRect, palette().window());
}

void QRoundProgressBar::drawBase(QPainter& painter, const QRectF& baseRect) {
  switch (barStyle_) {
    case StyleDonut:
      painter.setPen(QPen(palette().shadow().color(), outlinePenWidth_));
      painter.setBrush(palette().base());
      painter.drawEllipse(baseRect);
      break;
    case StylePie:
      painter.setPen(QPen(baseColor_, outlinePenWidth_));
      painter.setBrush(palette().base());
      painter.drawEllipse(baseRect);
      break;
    case StyleLine:
      painter.setPen(QPen(baseColor_, outlinePenWidth_));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(baseRect.adjusted(outlinePenWidth_ / 2, outlinePenWidth_ / 2, -outlinePenWidth_ / 2,
                                            -outlinePenWidth_ / 2));
      break;
  }
}

void QRoundProgressBar::drawValue(QPainter& painter, const QRectF& baseRect, double, double arcLength) {
  // Clockwise from the null position: Qt counts angles anticlockwise.
  if (barStyle_ == StyleLine) {
    QPen pen(valueColor_, dataPenWidth_);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(baseRect.adjusted(outlinePenWidth_ / 2, outlinePenWidth_ / 2, -outlinePenWidth_ / 2,
                                      -outlinePenWidth_ / 2),
                    static_cast<int>(nullPosition_ * 16), static_cast<int>(-arcLength * 16));
    return;
  }
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.moveTo(baseRect.center());
  path.arcTo(baseRect, nullPosition_, -arcLength);
  path.lineTo(baseRect.center());
  painter.setBrush(palette().highlight());
  painter.setPen(QPen(palette().shadow().color(), dataPenWidth_));
  painter.drawPath(path);
}

void QRoundProgressBar::calculateInnerRect(const QRectF&, double outerRadius, QRectF& innerRect,
                                           double& innerRadius) {
  innerRadius = barStyle_ == StyleLine ? outerRadius - outlinePenWidth_ : outerRadius * 0.75;
  const double delta = (outerRadius - innerRadius) / 2;
  innerRect = QRectF(delta, delta, innerRadius, innerRadius);
}

void QRoundProgressBar::drawInnerBackground(QPainter& painter, const QRectF& innerRect) {
  if (barStyle_ == StyleDonut) {
    painter.setBrush(palette().alternateBase());
    painter.drawEllipse(innerRect);
  }
}

void QRoundProgressBar::drawText(QPainter& painter, const QRectF& innerRect, double innerRadius, double value) {
  if (format_.isEmpty()) {
    return;
  }
  QFont textFont(font());
  const int pixelSize = static_cast<int>(std::max(0.05, 0.35 - 0.08 * decimals_) * innerRadius);
  textFont.setPixelSize(std::max(1, pixelSize));
  painter.setFont(textFont);
  painter.setPen(textColor_);
  painter.drawText(innerRect, Qt::AlignCenter, valueToText(value));
}

QString QRoundProgressBar::valueToText(double value) const {
  QString text = format_;
  if (updateFlags_ & UF_VALUE) {
    text.replace("%v", QString::number(value, 'f', decimals_));
  }
  if (updateFlags_ & UF_PERCENT) {
    const double range = max_ - min_;
    const double percent = range > 0 ? (value - min_) / range * 100.0 : 0.0;
    text.replace("%p", QString::number(percent, 'f', decimals_));
  }
  if (updateFlags_ & UF_MAX) {
    text.replace("%m", QString::number(max_ - min_ + 1, 'f', decimals_));
  }
  return text;
}

void QRoundProgressBar::valueFormatChanged() {
  updateFlags_ = 0;
  if (format_.contains("%v")) {
    updateFlags_ |= UF_VALUE;
  }
  if (format_.contains("%p")) {
    updateFlags_ |= UF_PERCENT;
  }
  if (format_.contains("%m")) {
    updateFlags_ |= UF_MAX;
  }
  update();
}
