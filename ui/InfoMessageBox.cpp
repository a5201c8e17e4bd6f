#include "ui/InfoMessageBox.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/CorvaneMessageBox.h"

InfoMessageBox::InfoMessageBox(QWidget* parent) : QWidget(parent) {
  setObjectName("InfoMessageBox");
  resize(305, 73);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* inner = new QWidget(this);
  inner->setStyleSheet("background-color:rgb(55, 56, 59);");
  outer->addWidget(inner);

  auto* layout = new QVBoxLayout(inner);
  layout->setContentsMargins(20, 20, 20, 20);
  textLabel_ = new QLabel(inner);
  textLabel_->setObjectName("textLabel");
  textLabel_->setTextFormat(Qt::PlainText);
  textLabel_->setWordWrap(true);
  textLabel_->setStyleSheet("color: rgb(223, 224, 224); font: 14px \"微软雅黑\";");
  layout->addWidget(textLabel_);
}

void InfoMessageBox::SetText(const QString& text) { textLabel_->setText(text); }

void ShowInfoMessageBox(const QString& title, const QString& text, QWidget* parent) {
  auto* body = new InfoMessageBox;
  body->SetText(text);
  CorvaneMessageBox box(parent, body, title);
  box.exec();
}
