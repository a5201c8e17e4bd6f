#include "ui/InfoMessageBox.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/CorvaneMessageBox.h"
#include "ui/FormParts.h"

InfoMessageBox::InfoMessageBox(QWidget* parent) : QWidget(parent) {
  setObjectName("InfoMessageBox");
  resize(305, 73);
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(20, 20, 20, 20));
  textLabel_ = MakeFormText("textLabel", QString(), layout->parentWidget());
  textLabel_->setWordWrap(true);
  layout->addWidget(textLabel_);
}

void InfoMessageBox::SetText(const QString& text) { textLabel_->setText(text); }

void ShowInfoMessageBox(const QString& title, const QString& text, QWidget* parent) {
  auto* body = new InfoMessageBox;
  body->SetText(text);
  CorvaneMessageBox box(parent, body, title);
  box.exec();
}
