#include "ui/GuidePageParts.h"

#include <QLabel>
#include <QPushButton>

QLabel* MakeGuideTitle(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setStyleSheet("color: rgb(223, 224, 224); font: 18px \"微软雅黑\";");
  return label;
}

QLabel* MakeGuideText(const QString& objectName, const QString& text, QWidget* parent, bool rich) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setTextFormat(rich ? Qt::RichText : Qt::PlainText);
  label->setWordWrap(true);
  label->setStyleSheet("color: rgb(148, 149, 150); font: 14px \"微软雅黑\";");
  return label;
}

QLabel* MakeGuideLine(const QString& objectName, const QString& text, QWidget* parent) {
  return MakeGuideText(objectName, text, parent);
}

QPushButton* MakeGuideCancelButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName("cancelButton");
  button->setMinimumSize(88, 24);
  button->setStyleSheet(
      "QPushButton { color: white; font: 14px \"微软雅黑\"; background-color: rgb(55, 56, 59); border: none; }"
      "QPushButton:pressed { background-color: rgba(55, 56, 59, 76); color: rgba(111, 112, 114, 76); }");
  return button;
}
