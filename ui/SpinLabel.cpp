#include "ui/SpinLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

constexpr int kTickMs = 60;
constexpr int kStepDegrees = 15;

}  // namespace

SpinLabel::SpinLabel(QWidget* parent) : QLabel(parent), timer_(this) {
  connect(&timer_, &QTimer::timeout, this, &SpinLabel::OnUpdate);
}

void SpinLabel::showEvent(QShowEvent* event) {
  QLabel::showEvent(event);
  timer_.start(kTickMs);
}

void SpinLabel::hideEvent(QHideEvent* event) {
  timer_.stop();
  QLabel::hideEvent(event);
}

void SpinLabel::OnUpdate() {
  angle_ += kStepDegrees;
  if (angle_ >= 360) {
    angle_ = 0;
  }
  repaint();
}

void SpinLabel::paintEvent(QPaintEvent* event) {
  QPixmap shown = pixmap(Qt::ReturnByValue);
  if (shown.isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  const QRect contents = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const int align = QStyle::visualAlignment(layoutDirection(), alignment());
  if (!isEnabled()) {
    QStyleOption option;
    option.initFrom(this);
    shown = style()->generatedIconPixmap(QIcon::Disabled, shown, &option);
  }
  painter.translate(width() / 2, height() / 2);
  painter.rotate(angle_);
  painter.translate(-width() / 2, -height() / 2);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  style()->drawItemPixmap(&painter, contents, align, shown);
}
