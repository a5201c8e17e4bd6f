#include "ui/WirelessAdapterUnstartedWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/FormParts.h"

WirelessAdapterUnstartedWidget::WirelessAdapterUnstartedWidget(QWidget* parent) : QWidget(parent) {
  const char* context = "WirelessAdapterUnstarted";
  setObjectName(context);
  setWindowTitle(QCoreApplication::translate(context, "Failed to Start Hotspot"));
  resize(480, 180);
  setMinimumSize(480, 180);
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(30, 20, 20, 20));
  QWidget* inner = layout->parentWidget();
  const char* lines[] = {"Your wireless adapter is unstarted. Please confirm:", "1. Wireless adapter and NIC driver have been installed;", "2. Wireless adapter has been started."};
  const char* names[] = {"labelErrorTip", "labelFirst", "labelSecond"};
  for (int i = 0; i < 3; ++i) {
    QLabel* text = MakeFormText(names[i], QCoreApplication::translate(context, lines[i]), inner);
    text->setWordWrap(true);
    layout->addWidget(text);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* ok = MakeFormButton("okButton", QCoreApplication::translate(context, "OK"), inner);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::released, this, &WirelessAdapterUnstartedWidget::okClicked);
}
