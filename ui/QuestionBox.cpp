#include "ui/QuestionBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/CorvaneMessageBox.h"
#include "ui/FormParts.h"

QuestionBox::QuestionBox(const QString& text, QWidget* parent) : QWidget(parent) {
  setObjectName("QuestionBox");
  resize(350, 160);
  setMinimumSize(350, 160);
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(25, 28, 20, 12));
  QWidget* inner = layout->parentWidget();
  QLabel* label = MakeFormText("text", text, inner);
  label->setWordWrap(true);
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
