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
  layout->addWidget(MakeGuideTitle("labelTitle", QCoreApplication::translate(context, "Failed to Start Hotspot"), inner));
  const char* lines[] = {"Your wireless adapter is unstarted. Please confirm:", "1. Wireless adapter and NIC driver have been installed;", "2. Wireless adapter has been started."};
  QPushButton* ok = AddFailureLinesAndOk(layout, context, lines, [](const QString& name, const QString& text, QWidget* parent) {
    return MakeGuideText(name, text, parent);
  });
  connect(ok, &QPushButton::released, this, &UserGuideWifiUnstartedWidget::cancleClicked);
}
