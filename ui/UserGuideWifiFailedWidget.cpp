#include "ui/UserGuideWifiFailedWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "phone/hotspot/WindowsVersion.h"
#include "ui/CorvaneMessageBox.h"
#include "ui/DesktopOpener.h"
#include "ui/FormParts.h"
#include "ui/GuidePageParts.h"
#include "ui/MakerSite.h"
#include "ui/RestartDialog.h"

UserGuideWifiFailedWidget::UserGuideWifiFailedWidget(QWidget* parent) : QWidget(parent) {
  const bool win10 = IsWindows10OrLater();
  setObjectName(win10 ? "UserGuideWififailed_Win10" : "UserGuideWififailed");
  if (win10) {
    resize(428, 219);
  } else {
    resize(305, 195);
  }
  QVBoxLayout* layout = AddDarkPanel(this, QMargins(30, 25, 20, 20));
  QWidget* inner = layout->parentWidget();
  const QString title = win10 ? QCoreApplication::translate("UserGuideWififailed_Win10", "Failed to Start Hotspot")
                              : QCoreApplication::translate("UserGuideWififailed", "Failed to Start Hotspot");
  layout->addWidget(MakeGuideTitle("labelTitle", title, inner));
  const QString text =
      win10 ? QCoreApplication::translate("UserGuideWififailed_Win10",
                                          "<html><head/><body><p>Cannot create a WiFi hotspot. It is recommended to "
                                          "start hotspot by 3rd party application.</p></body></html>")
            : QCoreApplication::translate(
                  "UserGuideWififailed",
                  "Cannot create a WiFi hotspot. Please restart your computer and try starting hotspot again.");
  layout->addWidget(MakeGuideText("labelErrorTip", text, inner, win10));
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* cancel = MakeGuideCancelButton(win10 ? QCoreApplication::translate("UserGuideWififailed_Win10", "Cancel")
                                                    : QCoreApplication::translate("UserGuideWififailed", "Cancel"),
                                              inner);
  buttons->addWidget(cancel);
  connect(cancel, &QPushButton::released, this, &UserGuideWifiFailedWidget::cancleClicked);
  if (win10) {
    QPushButton* download = MakeFormButton(
        "downloadButton", QCoreApplication::translate("UserGuideWififailed_Win10", "Download"), inner);
    buttons->addWidget(download);
    connect(download, &QPushButton::released, this, &UserGuideWifiFailedWidget::onDownloadButtonPressed);
  } else {
    QPushButton* restart =
        MakeFormButton("restartButton", QCoreApplication::translate("UserGuideWififailed", "Restart"), inner);
    buttons->addWidget(restart);
    connect(restart, &QPushButton::released, this, &UserGuideWifiFailedWidget::onRestartButtonPressed);
  }
  layout->addLayout(buttons);
}

QString UserGuideWifiFailedWidget::TroubleshootingPage() {
  return QString::fromStdString(MakerSite::kFaqPage + "#wifi-fail");
}

void UserGuideWifiFailedWidget::onDownloadButtonPressed() {
  DesktopOpener::OpenWebPage(TroubleshootingPage(), window());
  emit cancleClicked();
}

void UserGuideWifiFailedWidget::onRestartButtonPressed() {
  CorvaneMessageBox box(window(), new RestartDialog(nullptr), QString());
  if (box.exec() == QDialog::Accepted) {
    emit okClicked();
  }
}
