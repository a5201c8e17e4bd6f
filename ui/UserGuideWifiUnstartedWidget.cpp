#include "ui/UserGuideWifiUnstartedWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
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
  const char* names[] = {"labelErrorTip", "labelFirst", "labelSecond"};
  for (int i = 0; i < 3; ++i) {
    layout->addWidget(MakeGuideText(names[i], QCoreApplication::translate(context, lines[i]), inner));
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* ok = MakeFormButton("okButton", QCoreApplication::translate(context, "OK"), inner);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::released, this, &UserGuideWifiUnstartedWidget::cancleClicked);
}
