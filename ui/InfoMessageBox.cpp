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
  addressLabel_ = MakeFormText("addressLabel", QString(), layout->parentWidget());
  addressLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  addressLabel_->hide();
  layout->addWidget(addressLabel_);
}

void InfoMessageBox::SetText(const QString& text) { textLabel_->setText(text); }

void InfoMessageBox::SetAddress(const QString& address) {
  addressLabel_->setText(address);
  addressLabel_->setVisible(!address.isEmpty());
}

void ShowInfoMessageBox(const QString& title, const QString& text, QWidget* parent) {
  ShowInfoMessageBox(title, text, QString(), parent);
}

void ShowInfoMessageBox(const QString& title, const QString& text, const QString& address, QWidget* parent) {
  auto* body = new InfoMessageBox;
  body->SetText(text);
  body->SetAddress(address);
  CorvaneMessageBox box(parent, body, title);
  box.exec();
}
