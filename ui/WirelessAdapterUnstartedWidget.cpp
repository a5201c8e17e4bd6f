#include "ui/WirelessAdapterUnstartedWidget.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/FormParts.h"

WirelessAdapterUnstartedWidget::WirelessAdapterUnstartedWidget(QWidget* parent) : QWidget(parent) {
  const char* context = "WirelessAdapterUnstarted";
  setObjectName(context);
  setWindowTitle(QCoreApplication::translate("WirelessAdapterUnstarted", "Failed to Start Hotspot"));
  resize(480, 180);
  setMinimumSize(480, 180);
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(30, 20, 20, 20));
  const char* const texts[] = {
      QT_TRANSLATE_NOOP("WirelessAdapterUnstarted", "Your wireless adapter is unstarted. Please confirm:"),
      QT_TRANSLATE_NOOP("WirelessAdapterUnstarted", "1. Wireless adapter and NIC driver have been installed;"),
      QT_TRANSLATE_NOOP("WirelessAdapterUnstarted", "2. Wireless adapter has been started."),
      QT_TRANSLATE_NOOP("WirelessAdapterUnstarted", "OK")};
  QPushButton* ok = AddFailureLinesAndOk(layout, context, texts, MakeWrappedFormText);
  connect(ok, &QPushButton::released, this, &WirelessAdapterUnstartedWidget::okClicked);
}
