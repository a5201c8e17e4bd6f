#include "ui/WirelessAdapterUnsupportedWidget.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/FormParts.h"

WirelessAdapterUnsupportedWidget::WirelessAdapterUnsupportedWidget(QWidget* parent) : QWidget(parent) {
  const char* context = "WirelessAdapterUnsupported";
  setObjectName(context);
  setWindowTitle(QCoreApplication::translate("WirelessAdapterUnsupported", "Failed to Start Hotspot"));
  resize(380, 180);
  setMinimumSize(380, 180);
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(30, 20, 20, 20));
  const char* const texts[] = {
      QT_TRANSLATE_NOOP("WirelessAdapterUnsupported", "Your NIC driver unable to start hotspot."),
      QT_TRANSLATE_NOOP("WirelessAdapterUnsupported", "1. Install NIC driver that support AP mode;"),
      QT_TRANSLATE_NOOP("WirelessAdapterUnsupported", "2. Plug a usb wifi adapter into your computer."),
      QT_TRANSLATE_NOOP("WirelessAdapterUnsupported", "OK")};
  QPushButton* ok = AddFailureLinesAndOk(layout, context, texts, MakeWrappedFormText);
  connect(ok, &QPushButton::released, this, &WirelessAdapterUnsupportedWidget::okClicked);
}
