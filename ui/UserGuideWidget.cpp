#include "ui/UserGuideWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStackedWidget>

#include <utility>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/gui/UIController.h"
#include "core/netenv/InternetConnectionChecker.h"
#include "core/netenv/NetworkUtils.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "phone/hotspot/HotspotController.h"
#include "platform/log/Log.h"
#include "ui/ConnectionDisplayTexts.h"
#include "ui/CorvaneMessageBoxBase.h"
#include "ui/DesktopOpener.h"
#include "ui/HotspotStatusManager.h"
#include "ui/OverlayPopupWidget.h"
#include "ui/UserGuideWifiFailedWidget.h"
#include "ui/UserGuideWifiUnstartedWidget.h"
#include "ui/UserGuideWifiUnsupportedWidget.h"

namespace {

// The switch images of the guide's pages.
constexpr int kGuideSwitchStyle = 0;
constexpr int kChecked = Qt::Checked;

UserAnalyticsManager* Analytics() { return Singleton<UserAnalyticsManager>::Instance(); }
ApplicationSetting* Settings() { return Singleton<ApplicationSetting>::Instance(); }

QString PageTitle(int page) {
  static const char* const kTitles[] = {QT_TRANSLATE_NOOP("UserGuide", "User Guide(1/4)"),
                                        QT_TRANSLATE_NOOP("UserGuide", "User Guide(2/4)"),
                                        QT_TRANSLATE_NOOP("UserGuide", "User Guide(3/4)"),
                                        QT_TRANSLATE_NOOP("UserGuide", "User Guide(4/4)")};
  return UserGuideForm::tr(kTitles[page]);
}

}  // namespace

UserGuideWidget::UserGuideWidget(PanelLinks links, QObject* closingSource, QWidget* parent)
    : QWidget(parent), links_(std::move(links)) {
  setObjectName("UserGuideWidget");
  firstManager_ = new HotspotStatusManager(links_, kGuideSwitchStyle);
  secondManager_ = new HotspotStatusManager(links_, kGuideSwitchStyle);
  form_.Build(this);

  form_.versionTipLabel->setText(UserGuideForm::tr("Please upgrade the application on your mobile device to latest "
                                                   "version. Klassora user, please upgrade the application to V") +
                                 kRequiredAppVersion + UserGuideForm::tr(" or later."));

  connect(form_.lineEditComputerName, &QLineEdit::textChanged, this, &UserGuideWidget::onComputerNameEdited);
  form_.lineEditComputerName->setText(GetDisplayComputerName());
  form_.lineEditPassword->setText(QString::fromStdWString(Settings()->GetPassword()).remove(' '));
  form_.lineEditPassword->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9]*"), form_.lineEditPassword));

  form_.hotspotName->setText(QString::fromStdString(links_.hotspot.GetSsid()));
  form_.hotspotPassword->setText(QString::fromStdString(links_.hotspot.GetPassword()));
  connect(form_.checkBoxStartHotspot1, &QCheckBox::stateChanged, this, &UserGuideWidget::onHotspotCheckboxChanged);
  connect(form_.checkBoxStartHotspot2, &QCheckBox::stateChanged, this, &UserGuideWidget::onHotspotCheckboxChanged);
  // Queued: a failure reported on the GUI thread must not build an overlay while the controller's
  // listener mutex is held.
  connect(firstManager_, &HotspotStatusManager::startupWifiSucceed, this, &UserGuideWidget::onOpenHotspotSucceed,
          Qt::QueuedConnection);
  connect(firstManager_, &HotspotStatusManager::startupWifiFailed, this, &UserGuideWidget::onStartupWifiFailed,
          Qt::QueuedConnection);
  connect(firstManager_, &HotspotStatusManager::hotspotInfoChanged, this, &UserGuideWidget::OnHotspotInfoChanged);
  firstManager_->BindHotspotSwitch(form_.checkBoxStartHotspot1, nullptr, false);
  firstManager_->onUpdateHotspotInfo();
  secondManager_->BindHotspotSwitch(form_.checkBoxStartHotspot2, nullptr, false);
  secondManager_->onUpdateHotspotInfo();
  firstManager_->DisableFailureDialogs();
  secondManager_->DisableFailureDialogs();

  form_.labelIcon->setPixmap(QPixmap(":/Corvane/Resources/Corvane/downloadQRCode.png"));
  ConnectSignals(closingSource);
}

UserGuideWidget::~UserGuideWidget() {
  delete firstManager_;
  delete secondManager_;
}

void UserGuideWidget::ConnectSignals(QObject* closingSource) {
  if (closingSource != nullptr) {
    // The closing source is the main frame, which this layer cannot name.
    connect(closingSource, SIGNAL(closeWidget()), this, SIGNAL(cancleClicked()));
  }
  connect(form_.pushButton1Installed, &QPushButton::released, this, &UserGuideWidget::onInstalledButtonRelease);
  connect(form_.pushButton2Previous, &QPushButton::released, this, &UserGuideWidget::onPreviousButton2Release);
  connect(form_.pushButton2Next, &QPushButton::released, this, &UserGuideWidget::onNextButton2Release);
  connect(form_.pushButton3Previous, &QPushButton::released, this, &UserGuideWidget::onPreviousButton3Release);
  connect(form_.pushButton3Next, &QPushButton::released, this, &UserGuideWidget::onNextButton3Release);
  connect(form_.pushButton4Finish, &QPushButton::released, this, &UserGuideWidget::onFinishButton4Clicked);
  connect(form_.scanQRCodeButton, &QPushButton::released, this, &UserGuideWidget::onScanQRCodeClicked);
  connect(form_.gotoHotspotButton1, &QPushButton::released, this, &UserGuideWidget::onShowOpenHotspotPage);
  connect(form_.gotoHotspotButton2, &QPushButton::released, this, &UserGuideWidget::onShowOpenHotspotPage);
  connect(form_.gotoWiFiPageButton1, &QPushButton::released, this, &UserGuideWidget::onShowWiFiPage);
  connect(form_.gotoWiFiPageButton2, &QPushButton::released, this, &UserGuideWidget::onShowWiFiPage);
  connect(form_.networkSettingButton, &QPushButton::released, this, &UserGuideWidget::onNetworkSettingClicked);
  connect(form_.stackedWidget, &QStackedWidget::currentChanged, form_.progressStackedWidget,
          &QStackedWidget::setCurrentIndex);
  connect(form_.stackedWidget, &QStackedWidget::currentChanged, this, &UserGuideWidget::onStackWidgetChanged);
  connect(Singleton<UIController>::Instance(), &UIController::clientConnect, this,
          &UserGuideWidget::onClientConnected);
}

void UserGuideWidget::showFirstPage() { GoToPage(kAppPage); }

int UserGuideWidget::currentPageIndex() const { return form_.stackedWidget->currentIndex(); }

bool UserGuideWidget::isWithNetworkPage() const { return form_.networkStackedWidget->currentIndex() == kOnlineCard; }

bool UserGuideWidget::isWithoutNetworkPage() const {
  return form_.networkStackedWidget->currentIndex() == kOfflineCard;
}

QString UserGuideWidget::editedComputerName() const {
  return form_.lineEditComputerName->text().simplified().remove(' ');
}

void UserGuideWidget::GoToPage(int page) {
  if (auto* box = qobject_cast<CorvaneMessageBoxBase*>(window()); box != nullptr) {
    box->SetTitle(PageTitle(page));
  }
  form_.stackedWidget->setCurrentIndex(page);
}

void UserGuideWidget::onInstalledButtonRelease() {
  Analytics()->SendUserGuideFirstInstalled();
  GoToPage(kNamePage);
}

void UserGuideWidget::onPreviousButton2Release() {
  Analytics()->SendUserGuideSecondBack();
  GoToPage(kAppPage);
}

void UserGuideWidget::onNextButton2Release() {
  Analytics()->SendUserGuideSecondNext();
  ApplicationSetting* settings = Settings();
  const QString name = editedComputerName();
  if (!name.isEmpty()) {
    if (name.toStdWString() != settings->GetDeviceName()) {
      Analytics()->SendUserGuideSecondModifyComputerName();
      CLOG(INFO) << "user guide: computer name changed";
    }
    settings->SetDeviceName(name.toStdWString());
  }
  const QString password = form_.lineEditPassword->text();
  const bool passwordChanged = password.toStdWString() != settings->GetPassword();
  settings->SetPassword(password.toStdWString());
  if (passwordChanged) {
    CLOG(INFO) << "user guide: connection password changed: " << (password.isEmpty() ? "none" : "set");
    if (links_.localStatusChanged) {
      links_.localStatusChanged();
    }
    Analytics()->SendUserGuideSecondModifyConnectedPasswd();
  }
  ShowHotspotNameTip();
  form_.page4ComputerName->setText(name.isEmpty() ? QString::fromStdWString(settings->GetDeviceName()) : name);
  if (firstArrivalOnNetworkPage_) {
    onShowWiFiPage();
    firstArrivalOnNetworkPage_ = false;
  }
  GoToPage(kNetworkPage);
}

void UserGuideWidget::onPreviousButton3Release() {
  if (isWithNetworkPage()) {
    Analytics()->SendUserGuideThirdWithNetworkBack();
  } else if (isWithoutNetworkPage()) {
    Analytics()->SendUserGuideThirdWithoutNetworkBack();
  }
  GoToPage(kNamePage);
}

void UserGuideWidget::onNextButton3Release() {
  if (isWithNetworkPage()) {
    Analytics()->SendUserGuideThirdWithNetworkNext();
  } else if (isWithoutNetworkPage()) {
    Analytics()->SendUserGuideThirdWithoutNetworkNext();
  }
  GoToPage(kConnectPage);
}

void UserGuideWidget::onFinishButton4Clicked() {
  Analytics()->SendUserGuideFourthFinished();
  emit okClicked();
}

void UserGuideWidget::onScanQRCodeClicked() {
  Analytics()->SendUserGuideFourthNoList();
  emit cancleClicked();
  emit scanQRCodeButtonClicked();
}

void UserGuideWidget::onClientConnected() {
  if (currentPageIndex() == kConnectPage) {
    CLOG(INFO) << "user guide: a phone connected, closing the guide";
    emit cancleClicked();
  }
}

void UserGuideWidget::onComputerNameEdited() {
  const bool empty = editedComputerName().isEmpty();
  form_.emptyComputerNameHint->setVisible(empty);
  form_.pushButton2Next->setEnabled(!empty);
}

void UserGuideWidget::onStackWidgetChanged(int index) {
  switch (index) {
    case kAppPage:
      Analytics()->SendUserGuideFirstPresent();
      break;
    case kNamePage:
      Analytics()->SendUserGuideSecondPresent();
      break;
    case kNetworkPage:
      if (isWithNetworkPage()) {
        Analytics()->SendUserGuideThirdWithNetworkPresent();
      } else if (isWithoutNetworkPage()) {
        Analytics()->SendUserGuideThirdWithoutNetworkPresent();
      }
      break;
    case kConnectPage:
      Analytics()->SendUserGuideFourthPresent();
      break;
    default:
      break;
  }
}

void UserGuideWidget::onShowWiFiPage() {
  withNetwork_ = InternetConnectionChecker().IsLanConnected();
  form_.networkStackedWidget->setCurrentIndex(withNetwork_ ? kOnlineCard : kOfflineCard);
}

void UserGuideWidget::onShowOpenHotspotPage() {
  const int shown = form_.networkStackedWidget->currentIndex();
  form_.networkStackedWidget->setCurrentIndex(firstManager_->IsHotspotOpened() ? kHotspotOnCard : kHotspotOffCard);
  if (shown == kOnlineCard) {
    Analytics()->SendUserGuideThirdWithNetworkSwitchToHotspotPage();
  } else if (shown == kOfflineCard) {
    Analytics()->SendUserGuideThirdWithoutNetworkSwitchToHotspotPage();
  }
}

void UserGuideWidget::onNetworkSettingClicked() {
  DesktopOpener::NetworkSettingsOpened(NetworkUtils::OpenNetworkAndSharingCenter(), this);
  Analytics()->SendUserGuideThirdNetworkConfig();
}

void UserGuideWidget::onHotspotCheckboxChanged(int state) {
  if (state == kChecked) {
    if (withNetwork_) {
      Analytics()->SendUserGuideThirdWithNetworkLaunchHotspot();
    } else {
      Analytics()->SendUserGuideThirdWithoutNetworkLaunchHotspot();
    }
  } else if (form_.networkStackedWidget->currentIndex() == kHotspotOnCard) {
    form_.networkStackedWidget->setCurrentIndex(kHotspotOffCard);
  }
}

void UserGuideWidget::onOpenHotspotSucceed() {
  // The name and password are made when the hotspot starts; show the ones it started with.
  OnHotspotInfoChanged();
  if (currentPageIndex() == kNetworkPage && form_.networkStackedWidget->currentIndex() == kHotspotOffCard) {
    form_.networkStackedWidget->setCurrentIndex(kHotspotOnCard);
  }
  if (withNetwork_) {
    Analytics()->SendUserGuideThirdWithNetworkLaunchHotspotSucceed();
  } else {
    Analytics()->SendUserGuideThirdWithoutNetworkLaunchHotspotSucceed();
  }
}

void UserGuideWidget::onStartupWifiFailed(int state) {
  if (withNetwork_) {
    Analytics()->SendUserGuideThirdWithNetworkLaunchHotspotFail();
  } else {
    Analytics()->SendUserGuideThirdWithoutNetworkLaunchHotspotFail();
  }
  if (currentPageIndex() != kNetworkPage) {
    return;
  }
  QWidget* page = nullptr;
  switch (state) {
    case HotspotController::StartFailed:
      page = new UserGuideWifiFailedWidget;
      break;
    case HotspotController::AdapterNotStarted:
      page = new UserGuideWifiUnstartedWidget;
      break;
    case HotspotController::AdapterUnsupported:
      page = new UserGuideWifiUnsupportedWidget;
      break;
    default:
      return;
  }
  CLOG(INFO) << "user guide: hotspot start failed with status " << state;
  auto* overlay = new OverlayPopupWidget(this, page, UserGuideForm::kProgressLineWidth);
  overlay->show();
}

void UserGuideWidget::ShowHotspotNameTip() {
  form_.hotspotNameTip->setText(UserGuideForm::tr("Use mobile device to scan WiFi with name \"") +
                                QString::fromStdString(links_.hotspot.GetSsid()) +
                                UserGuideForm::tr("\" and connect to it."));
}

void UserGuideWidget::OnHotspotInfoChanged() {
  form_.hotspotName->setText(QString::fromStdString(links_.hotspot.GetSsid()));
  form_.hotspotPassword->setText(QString::fromStdString(links_.hotspot.GetPassword()));
  ShowHotspotNameTip();
}
