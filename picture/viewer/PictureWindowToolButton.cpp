#include "picture/viewer/PictureWindowToolButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTouchDevice>

namespace {

QIcon IconAt(const QString& path) { return path.isEmpty() ? QIcon() : QIcon(path); }

}  // namespace

PictureWindowToolButton::PictureWindowToolButton(const QString& text, const QString& normalIcon,
                                                 const QString& pressedIcon, const QString& checkedIcon, int position,
                                                 QWidget* parent)
    : QToolButton(parent), checkedIcon_(IconAt(checkedIcon)), pressedIcon_(IconAt(pressedIcon)) {
  setText(text);
  setIcon(IconAt(normalIcon));
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setFont(ButtonFont(font()));
  setFixedHeight(ButtonHeight());
  setFixedWidth(ButtonWidth(fontMetrics().horizontalAdvance(text)));
  SetPosition(position);
}

void PictureWindowToolButton::SetPosition(int position) {
  // On a touch screen the hover colour would stay on the last button touched.
  const QString style = PositionStyle(metaObject()->className(), position, QTouchDevice::devices().isEmpty());
  if (style.isEmpty()) {
    return;
  }
  position_ = position;
  setStyleSheet(style);
}

void PictureWindowToolButton::paintEvent(QPaintEvent* event) {
  const QIcon* stateIcon = nullptr;
  if (isChecked()) {
    stateIcon = &checkedIcon_;
  } else if (isEnabled() && isDown()) {
    stateIcon = &pressedIcon_;
  }
  if (stateIcon == nullptr) {
    QToolButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.icon = *stateIcon;
  painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
