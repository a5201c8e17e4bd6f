#include "ui/QuestionBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/CorvaneMessageBox.h"
#include "ui/FormButton.h"

QuestionBox::QuestionBox(const QString& text, QWidget* parent) : QWidget(parent) {
  setObjectName("QuestionBox");
  resize(350, 160);
  setMinimumSize(350, 160);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* inner = new QWidget(this);
  inner->setStyleSheet("background-color:rgb(55, 56, 59);");
  outer->addWidget(inner);

  auto* layout = new QVBoxLayout(inner);
  layout->setContentsMargins(25, 28, 20, 12);
  auto* label = new QLabel(text, inner);
  label->setObjectName("text");
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setStyleSheet("color: rgb(223, 224, 224); font: 14px \"微软雅黑\";");
  layout->addWidget(label);
  layout->addStretch();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* cancelButton = MakeFormButton("cancelButton", tr("Cancel"), inner);
  buttons->addWidget(cancelButton);
  buttons->addSpacing(20);
  QPushButton* okButton = MakeFormButton("okButton", tr("OK"), inner);
  buttons->addWidget(okButton);
  layout->addLayout(buttons);

  connect(cancelButton, &QPushButton::released, this, &QuestionBox::cancleClicked);
  connect(okButton, &QPushButton::released, this, &QuestionBox::okClicked);
}

int ShowQuestionBox(const QString& title, const QString& text, QWidget* parent) {
  CorvaneMessageBox box(parent, new QuestionBox(text, parent), title);
  return box.exec();
}
