#include "ui/WirelessAdapterUnsupportedWidget.h"

#include <QCoreApplication>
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
  const char* lines[] = {"Your NIC driver unable to start hotspot.", "1. Install NIC driver that support AP mode;", "2. Plug a usb wifi adapter into your computer."};
  QPushButton* ok = AddFailureLinesAndOk(layout, context, lines, MakeWrappedFormText);
  connect(ok, &QPushButton::released, this, &WirelessAdapterUnsupportedWidget::okClicked);
}
