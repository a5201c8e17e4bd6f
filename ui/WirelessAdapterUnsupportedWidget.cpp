#include "ui/WirelessAdapterUnsupportedWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/FormParts.h"

WirelessAdapterUnsupportedWidget::WirelessAdapterUnsupportedWidget(QWidget* parent) : QWidget(parent) {
  const char* context = "WirelessAdapterUnsupported";
  setObjectName(context);
  setWindowTitle(QCoreApplication::translate(context, "Failed to Start Hotspot"));
  resize(380, 180);
  setMinimumSize(380, 180);
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(30, 20, 20, 20));
  QWidget* inner = layout->parentWidget();
  const char* lines[] = {"Your NIC driver unable to start hotspot.", "1. Install NIC driver that support AP mode;", "2. Plug a usb wifi adapter into your computer."};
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
  connect(ok, &QPushButton::released, this, &WirelessAdapterUnsupportedWidget::okClicked);
}
