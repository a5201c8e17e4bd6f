#include "ui/UserGuideWifiUnstartedWidget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/FormParts.h"
#include "ui/GuidePageParts.h"

UserGuideWifiUnstartedWidget::UserGuideWifiUnstartedWidget(QWidget* parent) : QWidget(parent) {
  const char* context = "UserGuideWifiUnstarted";
  setObjectName(context);
  resize(471, 207);
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(30, 25, 20, 20));
  QWidget* inner = layout->parentWidget();
  layout->addWidget(MakeGuideTitle(
      "labelTitle", QCoreApplication::translate("UserGuideWifiUnstarted", "Failed to Start Hotspot"), inner));
  const char* const texts[] = {
      QT_TRANSLATE_NOOP("UserGuideWifiUnstarted", "Your wireless adapter is unstarted. Please confirm:"),
      QT_TRANSLATE_NOOP("UserGuideWifiUnstarted", "1. Wireless adapter and NIC driver have been installed;"),
      QT_TRANSLATE_NOOP("UserGuideWifiUnstarted", "2. Wireless adapter has been started."),
      QT_TRANSLATE_NOOP("UserGuideWifiUnstarted", "OK")};
  QPushButton* ok = AddFailureLinesAndOk(layout, context, texts, MakeGuideLine);
  connect(ok, &QPushButton::released, this, &UserGuideWifiUnstartedWidget::cancleClicked);
}
