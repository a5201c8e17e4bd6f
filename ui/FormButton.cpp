#include "ui/FormButton.h"

#include <QVariant>

QPushButton* MakeFormButton(const QString& objectName, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  button->setMinimumSize(88, 24);
  button->setProperty("stylesheet", 1);
  return button;
}
