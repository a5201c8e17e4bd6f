#include "mainwindow/CorvaneWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <arpa/inet.h>
#include <mutex>
#include <utility>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/gui/UIController.h"
#include "core/lang/LanguageManager.h"
#include "core/net/Ipv4Address.h"
#include "core/netenv/InternetConnectionChecker.h"
#include "core/netenv/NetworkUtils.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "mainwindow/QRCodeText.h"
#include "mainwindow/RunLauncherElevated.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/link/server/ClientUdpCommandServer.h"
#include "platform/log/Log.h"
#include "platform/net/Adapters.h"
#include "platform/qrcode/QrGenerator.h"
#include "platform/winmsg/WindowMessages.h"
#include "ui/ConnectionSettingWidget.h"
#include "ui/CorvaneMessageBox.h"
#include "ui/DesktopOpener.h"
#include "ui/HotspotStatusManager.h"
#include "ui/InfoMessageBox.h"
#include "ui/PopUpMessageHelper.h"
#include "ui/SpinLabel.h"
#include "ui/TextOverlayLabel.h"
#include "ui/UpdateWidget.h"

namespace {

constexpr int kQRCodePage = 0;
constexpr int kPhonePage = 1;
constexpr int kWifiNamePage = 0;
constexpr int kSameNetworkPage = 2;
constexpr int kHotspotFailedPage = 3;
constexpr int kWiredPage = 4;
constexpr int kTroubleshootPage = 5;
constexpr int kSessionLocked = 7;
constexpr int kSessionUnlocked = 8;

QString NetworkFailedText() { return QCoreApplication::translate("CorvaneWidget", "Network configuration failed"); }

ApplicationSetting* Settings() { return Singleton<ApplicationSetting>::Instance(); }
UserAnalyticsManager* Analytics() { return Singleton<UserAnalyticsManager>::Instance(); }

bool LanConnected() {
  // One checker for the panel, made on first use.
  static std::mutex mutex;
  static std::unique_ptr<InternetConnectionChecker> checker;
  std::lock_guard<std::mutex> lock(mutex);
  if (!checker) {
    checker = std::make_unique<InternetConnectionChecker>();
  }
  return checker->IsLanConnected();
}

QString WithoutBlanks(const std::wstring& text) {
  QString value = QString::fromStdWString(text);
  value.remove(QChar(' '));
  return value;
}

std::string QRCodeBasePath() { return GetConfigDirectoryA() + "/BarCode"; }

}  // namespace

CorvaneWidget::CorvaneWidget(Links links, QWidget* parent)
    : QWidget(parent),
      links_(std::move(links)),
      hotspotStatusManager_(new HotspotStatusManager(links_.panel, 1, this)),
      qrTimer_(new QTimer(this)) {
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  ui_.Setup(this);
  ui_.comboBoxLanguage->setView(new QListView(ui_.comboBoxLanguage));
  ui_.labelCorvaneIcon->setPixmap(QPixmap(":/Corvane/Resources/Corvane/logo_big.png"));

  ui_.labelQRCode->setPixmap(getQRCodePicture());
  if (links_.client.IsClientConnected()) {
    ui_.labelClientName->setText(QString::fromStdWString(links_.client.GetClientName()) + "(" +
                                 QString::fromStdString(links_.client.GetClientIp().ToString()) + ")");
  }
  links_.client.SetRejectDuplicateLogin(true);
  ui_.infoStackedWidget->setCurrentIndex(kQRCodePage);
  ui_.hotspotStackedWidget->setCurrentIndex(0);

  connect(this, &CorvaneWidget::popMessage, &links_.popUps, &PopUpMessageHelper::onPopMessage);
  connect(this, &CorvaneWidget::showQRCodePage, this, &CorvaneWidget::onShowQRCodePage);
  connect(this, &CorvaneWidget::showPhonePage, this, &CorvaneWidget::onShowPhonePage);
  connect(qrTimer_, &QTimer::timeout, this, &CorvaneWidget::onUpdateQRCode);
  connect(ui_.pushButtonDisconnect, &QPushButton::released, this, &CorvaneWidget::onDisConnectedClicked);
  connect(ui_.howtoConnectButton, &QPushButton::clicked, this, &CorvaneWidget::howtoConnectButtonClicked);
  connect(ui_.networkSettingsButton, &QPushButton::clicked, this, &CorvaneWidget::networkSettingsButtonClicked);
  connect(ui_.hotspotFailedMsgButton, &QPushButton::clicked, this, &CorvaneWidget::hotspotFailedMsgButtonClicked);
  connect(ui_.pushButtonConnectionSetting, &QPushButton::released, this, &CorvaneWidget::onConnectionSettingClick);
  connect(ui_.pushButtonCheckUpdate, &QPushButton::clicked, this, &CorvaneWidget::onCheckUpdateClicked);
  connect(ui_.labelQRCode, &ClickableLabel::clicked, this, &CorvaneWidget::onQRCodeClicked);
  connect(ui_.labelCorvaneIcon, &ClickableLabel::clicked, this, &CorvaneWidget::onAboutLogoClicked);
  connect(ui_.labelLegalStatement, &QLabel::linkActivated, this,
          [this](const QString& link) { DesktopOpener::OpenWebPage(link, this); });
  connect(hotspotStatusManager_, &HotspotStatusManager::startupWifiSucceed, this,
          &CorvaneWidget::onOpenHotspotSucceed);
  connect(hotspotStatusManager_, &HotspotStatusManager::startupWifiFailed, this, &CorvaneWidget::onStartupWifiFailed);
  connect(hotspotStatusManager_, &HotspotStatusManager::hotspotStateChanged, this,
          &CorvaneWidget::UpdateHotspotStackWidgetIndex);
  connect(ui_.checkBoxStartHotspot, &QCheckBox::stateChanged, this, &CorvaneWidget::onHotspotStateChange);

  RefreshComputerName();
  RefreshPassword();
  hotspotStatusManager_->BindHotspotSwitch(ui_.checkBoxStartHotspot, ui_.labelHotspot, true);
  hotspotStatusManager_->onUpdateHotspotInfo();
  UpdateNetworkInfo();
  InitSettingPage();
  SetVersionText();
  qrTimer_->start(kQRCodeIntervalMs);

  UIController* controller = Singleton<UIController>::Instance();
  connect(controller, &UIController::clientConnect, this, &CorvaneWidget::onClientConnected);
  connect(controller, &UIController::clientDisconnect, this, &CorvaneWidget::onClientDisconnected);
  // The phone link starts before the panel is made: a phone that logged in by then is shown now.
  if (links_.client.IsClientConnected()) {
    onClientConnected();
  }
}

CorvaneWidget::~CorvaneWidget() { delete calibrateWindow_.data(); }

bool CorvaneWidget::nativeEventFilter(const QByteArray& eventType, void* message, long*) {
  if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG") {
    return false;
  }
  const auto* msg = static_cast<const platform::WindowMessage*>(message);
  if (msg->message == kSessionChangeMessage) {
    if (msg->wParam == kSessionLocked || msg->wParam == kSessionUnlocked) {
      CLOG(INFO) << "session " << (msg->wParam == kSessionLocked ? "locked" : "unlocked");
      if (links_.sessionLockChanged) {
        links_.sessionLockChanged(msg->wParam == kSessionLocked);
      }
    }
  } else if (msg->message == kShowWindowMessage) {
    emit showWindow();
  }
  return false;
}

std::vector<uint32_t> CorvaneWidget::QueryLocalIPTable() {
  const bool skipMappingNet = IsFType() && !links_.panel.hotspot.IsMcuHotspot();
  std::vector<uint32_t> table = QRCodeText::LocalIpTable(links_.boardIp ? links_.boardIp() : 0,
                                                         platform::Adapters::List(), skipMappingNet);
  // Asked every second for the QR code: the log hears of the addresses when they change.
  if (table != loggedLocalIps_) {
    for (const uint32_t address : table) {
      CLOG(INFO) << "local ip " << Ipv4Address(ntohl(address));
    }
    loggedLocalIps_ = table;
  }
  return table;
}

bool CorvaneWidget::IsFType() const { return links_.isFType && links_.isFType(); }

bool CorvaneWidget::IsCameraAvailable() const { return links_.isCameraAvailable && links_.isCameraAvailable(); }

bool CorvaneWidget::HasLocalIp() { return !QueryLocalIPTable().empty(); }

std::string CorvaneWidget::BuildQRCodeText() {
  std::optional<QRCodeText::Hotspot> hotspot;
  std::string wireless;
  if (hotspotStatusManager_->IsHotspotOpened()) {
    hotspot = QRCodeText::Hotspot{links_.panel.hotspot.GetSsid(), links_.panel.hotspot.GetPassword()};
  } else {
    wireless = CommonUtils::WideToUtf8(NetworkUtils::GetConnectedWirelessNetwork());
  }
  const std::string raw = QRCodeText::BuildRaw(QueryLocalIPTable(), hotspot, wireless, Settings()->GetGuidSuffix());
  if (Settings()->GetQRCodeType() == 1) {
    return raw;
  }
  return QRCodeText::BuildUrl(raw, CommonUtils::WideToUtf8(Settings()->GetDownloadUrl()));
}

QPixmap CorvaneWidget::getQRCodePicture() {
  if (!qrPixmap_.isNull() && !qrPixmapStale_) {
    return qrPixmap_;
  }
  const std::string text = BuildQRCodeText();
  lastQRCodeText_ = text;
  qrPixmapStale_ = false;
  if (text == failedQRCodeText_) {
    return qrPixmap_;
  }
  CLOG(INFO) << "QR code text: " << QRCodeText::MaskedForLog(text);
  MakeQRCodeVerbose(text.c_str(), 0, 1, QRCodeBasePath().c_str());
  qrPixmap_ = QPixmap(QString::fromStdString(QRCodeBasePath() + ".bmp"))
                  .scaled(170, 170, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (qrPixmap_.isNull()) {
    CLOG(WARNING) << "no QR image for a text of " << text.size() << " bytes";
    failedQRCodeText_ = text;
  } else {
    failedQRCodeText_.clear();
  }
  return qrPixmap_;
}

void CorvaneWidget::onUpdateQRCode() {
  if (ui_.infoStackedWidget->currentIndex() != kQRCodePage || hotspotStatusManager_->IsHotspotChanging()) {
    return;
  }
  const bool changed = BuildQRCodeText() != lastQRCodeText_;
  if (changed) {
    qrPixmapStale_ = true;
  }
  ui_.labelQRCode->setPixmap(getQRCodePicture());
  if (changed) {
    if (links_.panel.localStatusChanged) {
      links_.panel.localStatusChanged();
    }
    UpdateNetworkInfo();
  } else if (!ui_.labelQRCode->IsOverlayTextEmpty()) {
    UpdateNetworkInfo();
  }
}

void CorvaneWidget::ShowPortInUse(uint16_t port) {
  portInUse_ = port;
  RetranslatePortInUse();
  ui_.labelPortInUse->setVisible(port != 0);
}

void CorvaneWidget::RetranslatePortInUse() {
  if (portInUse_ == ClientTcpCommandServer::kPort || portInUse_ == ClientUdpCommandServer::kPort) {
    ui_.labelPortInUse->setText(
        tr("Phones cannot connect: another program is using port %1. Corvane listens on it as soon as it is free.")
            .arg(portInUse_));
  } else if (portInUse_ != 0) {
    ui_.labelPortInUse->setText(
        tr("Another program is using port %1. Corvane listens on it as soon as it is free.").arg(portInUse_));
  }
}

void CorvaneWidget::ShowNetworkFailed(int page) {
  ui_.labelQRCode->SetOverlayText(NetworkFailedText());
  ui_.WiFiStackedWidget->setCurrentIndex(page);
}

void CorvaneWidget::UpdateNetworkInfo() {
  const bool mcuPanel = IsFType() && links_.panel.hotspot.IsMcuHotspot();
  if (!NetworkUtils::HasWirelessAdapters() && !mcuPanel) {
    CheckWithoutWireless();
    return;
  }
  const QString name = links_.panel.hotspot.GetHotspotState() == HotspotController::Opened
                           ? QString::fromStdString(links_.panel.hotspot.GetSsid())
                           : QString::fromStdWString(NetworkUtils::GetConnectedWirelessNetwork());
  if (name.isEmpty()) {
    CheckWithoutWifiName();
    return;
  }
  ui_.labelQRCode->SetOverlayText(QString());
  ui_.WiFiStackedWidget->setCurrentIndex(kWifiNamePage);
  ui_.labelWiFi->setText(name);
}

void CorvaneWidget::CheckWithoutWifiName() {
  if (!HasLocalIp()) {
    ShowNetworkFailed(kTroubleshootPage);
  } else if (LanConnected()) {
    ui_.labelQRCode->SetOverlayText(QString());
    ShowWiredPage();
  } else if (NetworkUtils::HasAvailableWirelessNetwork()) {
    ShowNetworkFailed(kSameNetworkPage);
  } else {
    const bool keepHotspotFailed = ui_.WiFiStackedWidget->currentIndex() == kHotspotFailedPage;
    ShowNetworkFailed(keepHotspotFailed ? kHotspotFailedPage : kTroubleshootPage);
  }
}

void CorvaneWidget::CheckWithoutWireless() {
  if (!HasLocalIp()) {
    ShowNetworkFailed(kTroubleshootPage);
  } else if (LanConnected()) {
    ui_.labelQRCode->SetOverlayText(QString());
    ShowWiredPage();
  }
}

void CorvaneWidget::ShowWiredPage() {
  const QString name = QString::fromStdWString(NetworkUtils::GetAdapterDnsSuffix());
  ui_.labelEthernetIcon->setVisible(!name.isEmpty());
  ui_.labelEthernetName->setText(name);
  ui_.WiFiStackedWidget->setCurrentIndex(kWiredPage);
}

void CorvaneWidget::onOpenHotspotSucceed() {
  if (ui_.infoStackedWidget->currentIndex() == kPhonePage) {
    return;
  }
  ui_.labelQRCode->SetOverlayText(QString());
  ui_.labelWiFi->setText(QString::fromStdString(links_.panel.hotspot.GetSsid()));
  ui_.WiFiStackedWidget->setCurrentIndex(kWifiNamePage);
  UpdateHotspotStackWidgetIndex();
}

void CorvaneWidget::onStartupWifiFailed() {
  if (!HasLocalIp()) {
    ShowNetworkFailed(kHotspotFailedPage);
  } else if (NetworkUtils::HasWirelessAdapters()) {
    if (LanConnected()) {
      ShowWiredPage();
    } else {
      ShowNetworkFailed(NetworkUtils::HasAvailableWirelessNetwork() ? kSameNetworkPage : kHotspotFailedPage);
    }
  } else {
    CheckWithoutWireless();
  }
  UpdateHotspotStackWidgetIndex();
}

void CorvaneWidget::onHotspotStateChange(int state) {
  if (state == Qt::Checked && !ui_.labelQRCode->IsOverlayTextEmpty()) {
    ui_.labelQRCode->SetOverlayText(tr("Configuring network"));
  }
  UpdateHotspotStackWidgetIndex();
}

void CorvaneWidget::UpdateHotspotStackWidgetIndex() {
  ui_.hotspotStackedWidget->setCurrentIndex(hotspotStatusManager_->IsHotspotChanging() ? 1 : 0);
}

void CorvaneWidget::hotspotFailedMsgButtonClicked() { hotspotStatusManager_->ShowLastStartupFailure(); }

void CorvaneWidget::networkSettingsButtonClicked() {
  DesktopOpener::NetworkSettingsOpened(NetworkUtils::OpenWirelessSettings(), this);
}

bool CorvaneWidget::IsLocalPeerConnected() const {
  return links_.localCommandSessions && links_.localCommandSessions() > 0;
}

void CorvaneWidget::onClientConnected() {
  ui_.labelClientName->setText(QString::fromStdWString(links_.client.GetClientName()));
  switch (links_.client.GetClientPlatform()) {
    case 2:
      ui_.labelPhoneIcon->setPixmap(QPixmap(":/fixed/Resources/ios.png"));
      break;
    case 4:
      ui_.labelPhoneIcon->setPixmap(QPixmap(":/fixed/Resources/klassora2.png"));
      break;
    case 0:
    case 3:
    case 5:
      ui_.labelPhoneIcon->setPixmap(QPixmap(":/fixed/Resources/android.png"));
      break;
    default:
      break;
  }
  emit showPhonePage();
  if (!IsLocalPeerConnected()) {
    emit popMessage(QString::fromStdWString(links_.client.GetClientName()) + tr(" Connected"));
  }
}

void CorvaneWidget::onClientDisconnected(bool bPopupMsg) {
  emit showQRCodePage();
  if (bPopupMsg && !IsLocalPeerConnected()) {
    emit popMessage(QString::fromStdWString(links_.client.GetClientName()) + tr(" Disconnected"));
  }
}

void CorvaneWidget::onDisConnectedClicked() {
  Analytics()->SendConnectDisconnectConnection();
  links_.client.KickClient();
}

void CorvaneWidget::onShowPhonePage() {
  stopQRCodeTimer();
  ui_.infoStackedWidget->setCurrentIndex(kPhonePage);
}

void CorvaneWidget::onShowQRCodePage() {
  ui_.infoStackedWidget->setCurrentIndex(kQRCodePage);
  startQRCodeTimer();
}

void CorvaneWidget::startQRCodeTimer() {
  CLOG(INFO) << "start QRCode timer";
  qrTimer_->start(kQRCodeIntervalMs);
}

void CorvaneWidget::stopQRCodeTimer() {
  CLOG(INFO) << "stop QRCode timer";
  qrTimer_->stop();
}

void CorvaneWidget::ShowInfoPage() { ui_.stackedWidget->setCurrentIndex(0); }
void CorvaneWidget::ShowSettingPage() { ui_.stackedWidget->setCurrentIndex(1); }
void CorvaneWidget::ShowAboutPage() { ui_.stackedWidget->setCurrentIndex(2); }

void CorvaneWidget::RefreshComputerName() { SetComputerNameText(WithoutBlanks(Settings()->GetDeviceName())); }
void CorvaneWidget::RefreshPassword() { SetPasswordText(WithoutBlanks(Settings()->GetPassword())); }
void CorvaneWidget::RefreshHotspotInfo() { hotspotStatusManager_->onUpdateHotspotInfo(); }

void CorvaneWidget::SetComputerNameText(const QString& name) {
  ui_.labelComputerNameSet->setText(name.isEmpty() ? tr("Set Computer Name") : name);
}

void CorvaneWidget::SetPasswordText(const QString& password) {
  ui_.labelPasswordSet->setText(password.isEmpty() ? tr("No Password") : password);
}

void CorvaneWidget::SetVersionText() {
  ui_.labelCorvaneVersion->setText(" V" + QString::fromStdWString(CommonUtils::GetAppProductVersion(true)));
}

void CorvaneWidget::showEvent(QShowEvent* event) {
  hotspotStatusManager_->SetAllowClose(true);
  qrTimer_->start(kQRCodeIntervalMs);
  QWidget::showEvent(event);
}

void CorvaneWidget::hideEvent(QHideEvent* event) {
  hotspotStatusManager_->SetAllowClose(false);
  stopQRCodeTimer();
  QWidget::hideEvent(event);
}

void CorvaneWidget::closeEvent(QCloseEvent* event) {
  qrTimer_->stop();
  QWidget::closeEvent(event);
}

void CorvaneWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    disconnect(ui_.comboBoxLanguage, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &CorvaneWidget::onLanguageChange);
    const int index = ui_.comboBoxLanguage->currentIndex();
    ui_.Retranslate();
    ui_.comboBoxLanguage->setCurrentIndex(index);
    RefreshComputerName();
    RefreshPassword();
    if (links_.client.IsClientConnected()) {
      ui_.labelClientName->setText(QString::fromStdWString(links_.client.GetClientName()));
    }
    hotspotStatusManager_->onUpdateHotspotInfo();
    SetVersionText();
    RetranslatePortInUse();
    connect(ui_.comboBoxLanguage, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CorvaneWidget::onLanguageChange);
  }
  QWidget::changeEvent(event);
}
