#include "ui/WifiFailedWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "phone/hotspot/WindowsVersion.h"
#include "ui/CorvaneMessageBox.h"
#include "ui/FormParts.h"
#include "ui/RestartDialog.h"

WifiFailedWidget::WifiFailedWidget(QWidget* parent) : QWidget(parent) {
  if (IsWindows10OrLater()) {
    BuildWin10Form();
  } else {
    BuildForm();
  }
}

void WifiFailedWidget::BuildWin10Form() {
  setObjectName("Wififailed_Win10");
  resize(473, 182);
  setMinimumSize(350, 160);
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(30, 20, 20, 20));
  QWidget* inner = layout->parentWidget();
  QLabel* text = MakeFormText(
      "labelErrorTip",
      QCoreApplication::translate("Wififailed_Win10",
                                  "<html><head/><body><p>Your WIFI may be disabled or occupied, please confirm:</p>"
                                  "<p>1. Your computer has enable system hotspot;</p><p>2. You have close other "
                                  "softwares which occupy system hotspot.</p></body></html>"),
      inner);
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* confirm =
      MakeFormButton("confirmButton", QCoreApplication::translate("Wififailed_Win10", "Confirm"), inner);
  buttons->addWidget(confirm);
  layout->addLayout(buttons);
  connect(confirm, &QPushButton::clicked, this, &WifiFailedWidget::onConfirmButtonPressed);
}

void WifiFailedWidget::BuildForm() {
  setObjectName("Wififailed");
  setWindowTitle(QCoreApplication::translate("Wififailed", "Form"));
  resize(350, 160);
  setMinimumSize(350, 160);
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(30, 20, 20, 20));
  QWidget* inner = layout->parentWidget();
  QLabel* text = MakeFormText(
      "labelErrorTip",
      QCoreApplication::translate("Wififailed",
                                  "Your NIC driver may experience problems. Please restart your computer and try "
                                  "starting hotspot again."),
      inner);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* cancel = MakeFormButton("cancelButton", QCoreApplication::translate("Wififailed", "Cancel"), inner);
  QPushButton* restart = MakeFormButton("restartButton", QCoreApplication::translate("Wififailed", "Restart"), inner);
  buttons->addWidget(cancel);
  buttons->addWidget(restart);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &WifiFailedWidget::cancleClicked);
  connect(restart, &QPushButton::clicked, this, &WifiFailedWidget::onRestartButtonPressed);
}

void WifiFailedWidget::onConfirmButtonPressed() { emit cancleClicked(); }

void WifiFailedWidget::onRestartButtonPressed() {
  CorvaneMessageBox box(parentWidget(), new RestartDialog(nullptr), QString());
  if (box.exec() == QDialog::Accepted) {
    emit okClicked();
  }
}
