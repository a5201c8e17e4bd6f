// The settings and about pages of the main panel and the actions of their controls.
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

#include "companions/boardcamera/BlackboardController.h"
#include "companions/calibration/CalibrateWindow.h"
#include "core/analytics/UserAnalyticsManager.h"
#include "core/lang/LanguageManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "mainwindow/CorvaneWidget.h"
#include "mainwindow/RunLauncherElevated.h"
#include "platform/log/Log.h"
#include "ui/ConnectionSettingWidget.h"
#include "ui/CorvaneMessageBox.h"
#include "ui/InfoMessageBox.h"
#include "ui/UpdateWidget.h"

namespace {

constexpr int kPhoneQRCodeType = 0;
constexpr int kKlassoraQRCodeType = 1;

ApplicationSetting* AppSettings() { return Singleton<ApplicationSetting>::Instance(); }
UserAnalyticsManager* SettingsAnalytics() { return Singleton<UserAnalyticsManager>::Instance(); }

}  // namespace

void CorvaneWidget::InitSettingPage() {
  ui_.checkBoxAutoStart->setChecked(AppSettings()->GetAutoStart());
  ui_.comboBoxLanguage->setCurrentIndex(Singleton<LanguageManager>::Instance()->GetLanguageType());
  connect(ui_.checkBoxAutoStart, &QCheckBox::stateChanged, this, &CorvaneWidget::onAutoStartStateChange);
  connect(ui_.comboBoxLanguage, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &CorvaneWidget::onLanguageChange);
}

void CorvaneWidget::onAutoStartStateChange(int state) {
  const bool enable = state != Qt::Unchecked;
  if (!RunLauncherElevated(enable)) {
    // The log-on start is as it was: so are the box and the setting, and the teacher hears why.
    CLOG(WARNING) << "auto start stays " << (enable ? "off" : "on");
    const QSignalBlocker blocker(ui_.checkBoxAutoStart);
    ui_.checkBoxAutoStart->setChecked(!enable);
    // Trying again alone does not help: only an administrator's password lets the launcher run.
    ShowInfoMessageBox(
        QStringLiteral("Corvane"),
        tr("Auto start could not be changed: it needs the password of an administrator of this computer."), this);
    return;
  }
  AppSettings()->SetAutoStart(enable);
  if (enable) {
    SettingsAnalytics()->SendSettingOpenStartup();
  } else {
    SettingsAnalytics()->SendSettingCloseStartup();
  }
}

void CorvaneWidget::onLanguageChange(int index) {
  if (index >= 0) {
    emit languageChange(index);
  }
}

void CorvaneWidget::onConnectionSettingClick() {
  CorvaneMessageBox box(parentWidget(), new ConnectionSettingWidget(links_.panel.localStatusChanged),
                        tr("Connection Settings"));
  if (box.exec() == 1) {
    RefreshComputerName();
    RefreshPassword();
  }
}

void CorvaneWidget::onSwitchtoNewQRCodeClicked() {
  AppSettings()->SetQRCodeType(kPhoneQRCodeType);
  onUpdateQRCode();
  SettingsAnalytics()->SendMainPageSwitchNewQRCode();
}

void CorvaneWidget::onSwitchtoOldQRCodeClicked() {
  AppSettings()->SetQRCodeType(kKlassoraQRCodeType);
  onUpdateQRCode();
  SettingsAnalytics()->SendMainPageSwitchOldQRCode();
}

void CorvaneWidget::onCheckUpdateClicked() {
  SettingsAnalytics()->SendAboutCheckUpdate();
  CorvaneMessageBox box(parentWidget(), new UpdateWidget(nullptr), tr("Check Update"));
  box.exec();
}

void CorvaneWidget::onQRCodeClicked() { OpenCalibration(kLocateMode); }

void CorvaneWidget::onAboutLogoClicked() { OpenCalibration(kCalibrateMode); }

void CorvaneWidget::OpenCalibration(int mode) {
  if (!IsCameraAvailable()) {
    const QString title = BlackboardController::WindowTitle();
    ShowInfoMessageBox(title,
                       tr("Failed to connect to %1. Please make sure the %1 Camera is connecting with your PC.")
                           .arg(title),
                       this);
    return;
  }
  // Opened anew each time; the previous window goes.
  delete calibrateWindow_.data();
  calibrateWindow_ = new CalibrateWindow(mode);
  CLOG(INFO) << "calibration window opened, mode " << mode;
  calibrateWindow_->showMaximized();
}
