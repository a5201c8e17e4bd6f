#include "ui/WirelessAdapterUnstartedWidget.h"

#include <QCoreApplication>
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
  const char* lines[] = {"Your wireless adapter is unstarted. Please confirm:", "1. Wireless adapter and NIC driver have been installed;", "2. Wireless adapter has been started."};
  QPushButton* ok = AddFailureLinesAndOk(layout, context, lines, MakeWrappedFormText);
  connect(ok, &QPushButton::released, this, &WirelessAdapterUnstartedWidget::okClicked);
}
