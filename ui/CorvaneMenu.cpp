#include "ui/CorvaneMenu.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "platform/compositing/CompositorWatch.h"
#include "platform/log/Log.h"
#include "ui/DesktopOpener.h"
#include "ui/MakerSite.h"

namespace {

// The type that shows the phone app's QR code; the other one shows the Klassora code.
constexpr int kPhoneQRCodeType = 0;

}  // namespace

CorvaneMenu::CorvaneMenu(QWidget* parent)
    : QMenu(parent),
      settingAction_(addAction(QIcon(":/fixed/Resources/setting.png"), QString())),
      aboutAction_(addAction(QIcon(":/fixed/Resources/about.png"), QString())),
      helpAction_(addAction(QIcon(":/fixed/Resources/help.png"), QString())),
      phoneQRCodeAction_(addAction(QIcon(":/fixed/Resources/switch_qrcode.png"), QString())),
      klassoraQRCodeAction_(addAction(QIcon(":/fixed/Resources/switch_qrcode.png"), QString())),
      exitAction_(addAction(QString())) {
  Retranslate();
  // The menu offers the type that is not in use.
  const bool phoneCodeShown = Singleton<ApplicationSetting>::Instance()->GetQRCodeType() == kPhoneQRCodeType;
  phoneQRCodeAction_->setVisible(!phoneCodeShown);
  klassoraQRCodeAction_->setVisible(phoneCodeShown);

  connect(settingAction_, &QAction::triggered, this, &CorvaneMenu::settingClick);
  connect(aboutAction_, &QAction::triggered, this, &CorvaneMenu::aboutClick);
  connect(helpAction_, &QAction::triggered, this, &CorvaneMenu::helpClick);
  connect(phoneQRCodeAction_, &QAction::triggered, this, &CorvaneMenu::onSwitchToNewQRCodeClicked);
  connect(klassoraQRCodeAction_, &QAction::triggered, this, &CorvaneMenu::onSwitchToOldQRCodeClicked);
  connect(exitAction_, &QAction::triggered, this, &CorvaneMenu::exitClick);
  // A tray may come or go while the program runs (its host started or ended): asked at each opening.
  exitAction_->setVisible(false);
  connect(this, &QMenu::aboutToShow, this,
          [this] { exitAction_->setVisible(!QSystemTrayIcon::isSystemTrayAvailable()); });

  ApplyLook(this);
}

void CorvaneMenu::ApplyLook(QMenu* menu) {
  menu->setWindowFlags(menu->windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
  menu->setAttribute(Qt::WA_TranslucentBackground);
  menu->setStyleSheet(LookSheet(false));
  // A compositing manager may start or end while the program runs: looked at each opening.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
    menu->setStyleSheet(LookSheet(platform::compositing::CompositorWatch::CompositedNow()));
  });
}

QString CorvaneMenu::LookSheet(bool composited) {
  return "QMenu { " + FrameLook(composited) + " color: white; }"
         "QMenu::item { padding: 7px 30px; }"
         "QMenu::icon { left: 8px; }"
         "QMenu::item:selected { background-color: rgb(0, 150, 250); }";
}

QString CorvaneMenu::FrameLook(bool composited) {
  if (composited) {
    // The border image draws the shadow, which only a compositing manager blends with what lies
    // below.
    return "border-image: url(:/fixed/Resources/menu_shadow.png) 7 3 3 3;"
           " border-width: 7px 2px 6px 3px; padding: 6px 1px;";
  }
  // Without one the shadow's half-transparent pixels come out black: a one-pixel grey frame, as
  // the main window has, instead.
  return "background-color: rgb(39, 40, 43); border: 1px solid rgb(75, 75, 75); padding: 12px 2px 11px 3px;";
}

void CorvaneMenu::Retranslate() {
  settingAction_->setText(tr("Setting"));
  aboutAction_->setText(tr("About"));
  helpAction_->setText(tr("Help"));
  phoneQRCodeAction_->setText(tr("Phone QR code"));
  klassoraQRCodeAction_->setText(tr("Klassora QR code"));
  // The tray menu's own entry and text.
  exitAction_->setText(QCoreApplication::translate("CorvaneFrame", "TrayMenu_Exit"));
}

void CorvaneMenu::helpClick() {
  Singleton<UserAnalyticsManager>::Instance()->SendAboutOfficialWebsite();
  CLOG(INFO) << "open " << MakerSite::kFaqPage;
  DesktopOpener::OpenWebPage(QString::fromStdString(MakerSite::kFaqPage), parentWidget());
}

void CorvaneMenu::onSwitchToNewQRCodeClicked() {
  emit switchToNewQRCodeClicked();
  phoneQRCodeAction_->setVisible(false);
  klassoraQRCodeAction_->setVisible(true);
}

void CorvaneMenu::onSwitchToOldQRCodeClicked() {
  emit switchToOldQRCodeClicked();
  phoneQRCodeAction_->setVisible(true);
  klassoraQRCodeAction_->setVisible(false);
}
