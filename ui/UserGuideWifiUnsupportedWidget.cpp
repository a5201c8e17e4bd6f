#include "ui/UserGuideWifiUnsupportedWidget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/FormParts.h"
#include "ui/GuidePageParts.h"

UserGuideWifiUnsupportedWidget::UserGuideWifiUnsupportedWidget(QWidget* parent) : QWidget(parent) {
  const char* context = "UserGuideWifiUnsupported";
  setObjectName(context);
  resize(471, 193);
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(30, 25, 20, 20));
  QWidget* inner = layout->parentWidget();
  layout->addWidget(MakeGuideTitle(
      "labelTitle", QCoreApplication::translate("UserGuideWifiUnsupported", "Failed to Start Hotspot"), inner));
  const char* const texts[] = {
      QT_TRANSLATE_NOOP("UserGuideWifiUnsupported", "Your NIC driver unable to start hotspot. Please:"),
      QT_TRANSLATE_NOOP("UserGuideWifiUnsupported", "1. Install NIC driver that support AP mode;"),
      QT_TRANSLATE_NOOP("UserGuideWifiUnsupported", "2. Plug a usb wifi adapter into your computer."),
      QT_TRANSLATE_NOOP("UserGuideWifiUnsupported", "OK")};
  QPushButton* ok = AddFailureLinesAndOk(layout, context, texts, MakeGuideLine);
  connect(ok, &QPushButton::released, this, &UserGuideWifiUnsupportedWidget::cancleClicked);
}
