#include "ui/OverlayPopupWidget.h"

#include <QPainter>
#include <QVBoxLayout>

OverlayPopupWidget::OverlayPopupWidget(QWidget* parent, QWidget* content, int topOffset)
    : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(parent->size());
  setMaximumSize(parent->size());
  move(0, topOffset);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  content->setParent(this);
  layout->addWidget(content);
  layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
  connect(content, SIGNAL(cancleClicked()), this, SLOT(close()));
}

void OverlayPopupWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), QColor(0, 0, 0, 123));
  QWidget::paintEvent(event);
}
