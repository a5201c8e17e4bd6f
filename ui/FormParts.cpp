#include "ui/FormParts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

QVBoxLayout* AddDarkPanel(QWidget* form, const QMargins& margins) {
  auto* outer = new QVBoxLayout(form);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QWidget(form);
  panel->setStyleSheet("background-color:rgb(55, 56, 59);");
  outer->addWidget(panel);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(margins);
  return layout;
}

QLabel* MakeFormText(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet("color: rgb(223, 224, 224); font: 14px \"微软雅黑\";");
  return label;
}

QLabel* MakeWrappedFormText(const QString& objectName, const QString& text, QWidget* parent) {
  QLabel* label = MakeFormText(objectName, text, parent);
  label->setWordWrap(true);
  return label;
}

QPushButton* MakeFormButton(const QString& objectName, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  button->setMinimumSize(88, 24);
  button->setProperty("stylesheet", 1);
  return button;
}

QPushButton* AddFailureLinesAndOk(QVBoxLayout* layout, const char* context, const char* const (&texts)[4],
                                  FormTextMaker makeText) {
  QWidget* inner = layout->parentWidget();
  const char* names[] = {"labelErrorTip", "labelFirst", "labelSecond"};
  for (int i = 0; i < 3; ++i) {
    layout->addWidget(makeText(names[i], QCoreApplication::translate(context, texts[i]), inner));
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* ok = MakeFormButton("okButton", QCoreApplication::translate(context, texts[3]), inner);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  return ok;
}
