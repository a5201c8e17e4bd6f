#include "ui/HotspotStatusManager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include <string>
#include <utility>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/netenv/NetworkUtils.h"
#include "core/notify/Singleton.h"
#include "phone/hotspot/HotspotController.h"
#include "platform/log/Log.h"
#include "platform/winmsg/WindowMessages.h"
#include "ui/CorvaneMessageBox.h"
#include "ui/WifiFailedWidget.h"
#include "ui/WirelessAdapterUnstartedWidget.h"
#include "ui/WirelessAdapterUnsupportedWidget.h"

namespace {

// The text up to (not including) its last dot; a text without a dot whole.
std::string UpToLastDot(const std::string& address) { return address.substr(0, address.rfind('.')); }

QString Indicators(const QStringList& states, const QString& image) {
  QString sheet;
  for (const QString& state : states) {
    sheet += QString("QCheckBox::indicator:%1{image:url(:/fixed/Resources/%2);}").arg(state, image);
  }
  return sheet;
}

}  // namespace

HotspotStatusManager::HotspotStatusManager(PanelLinks links, int style, QObject* parent)
    : QObject(parent), links_(std::move(links)), style_(style) {
  QCoreApplication::instance()->installNativeEventFilter(this);
  deviceCheckTimer_ = new QTimer(this);
  deviceCheckTimer_->setInterval(kDeviceCheckIntervalMs);
  connect(deviceCheckTimer_, &QTimer::timeout, this, &HotspotStatusManager::OnHotspotDevStatusChecking);
  deviceCheckTimer_->start();
  // Queued even from the GUI thread: the listener runs with the controller's mutex held.
  connect(this, &HotspotStatusManager::updateHotspotInfo, this, &HotspotStatusManager::onUpdateHotspotInfo,
          Qt::QueuedConnection);
  connect(this, &HotspotStatusManager::startupWifiFailed, this, &HotspotStatusManager::onStartupWifiFailed,
          Qt::QueuedConnection);
  connect(this, &HotspotStatusManager::updateClientConnectedInfo, this,
          &HotspotStatusManager::onUpdateClientConnectedInfo, Qt::QueuedConnection);
  connect(this, &HotspotStatusManager::startupWifiSucceed, this, &HotspotStatusManager::onStartupWifiSucceed,
          Qt::QueuedConnection);
  connect(&links_.hotspot, &HotspotController::hotspotInfoChanged, this, &HotspotStatusManager::OnHotspotInfoChanged,
          Qt::QueuedConnection);
  listenerId_ = links_.hotspot.AddStatusListener([this](HotspotController::HotspotStatus status) {
    switch (status) {
      case HotspotController::Opened:
        emit updateHotspotInfo();
        emit startupWifiSucceed();
        break;
      case HotspotController::Closed:
      case HotspotController::ServiceStopped:
        emit updateHotspotInfo();
        emit updateClientConnectedInfo();
        emit hotspotStateChanged();
        break;
      case HotspotController::StartFailed:
      case HotspotController::AdapterNotStarted:
      case HotspotController::AdapterUnsupported:
        emit updateHotspotInfo();
        emit startupWifiFailed(status);
        break;
      default:
        break;
    }
  });
}

HotspotStatusManager::~HotspotStatusManager() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
  deviceCheckTimer_->stop();
  delete deviceCheckTimer_;
  if (listenerId_ != 0) {
    links_.hotspot.RemoveStatusListener(listenerId_);
  }
}

void HotspotStatusManager::BindHotspotSwitch(QCheckBox* hotspotSwitch, QLabel* label, bool unstableWarning) {
  switch_ = hotspotSwitch;
  label_ = label;
  unstableWarning_ = unstableWarning;
  connect(hotspotSwitch, &QCheckBox::stateChanged, this, &HotspotStatusManager::onHotspotStateChange);
}

bool HotspotStatusManager::IsHotspotOpened() const {
  return links_.hotspot.GetHotspotState() == HotspotController::Opened;
}

bool HotspotStatusManager::IsHotspotChanging() const {
  const int state = links_.hotspot.GetHotspotState();
  return state == HotspotController::Opening || state == HotspotController::Closing;
}

QString HotspotStatusManager::SettledStyleSheet() const {
  if (style_ == 0) {
    return "QCheckBox::indicator:unchecked{image:url(:/fixed/Resources/switchoff.png);}"
           "QCheckBox::indicator:unchecked:pressed{image:url(:/fixed/Resources/switchoff_pressed.png);}"
           "QCheckBox::indicator:checked{image:url(:/fixed/Resources/switchon.png);}"
           "QCheckBox::indicator:checked:pressed{image:url(:/fixed/Resources/switchon_pressed.png);}";
  }
  return "QCheckBox::indicator:unchecked{image:url(:/fixed/Resources/hotspot_unchecked.png);}"
         "QCheckBox::indicator:checked{image:url(:/fixed/Resources/hotspot_checked.png);}";
}

QString HotspotStatusManager::ChangingStyleSheet() const {
  return Indicators({"unchecked", "unchecked:hover", "unchecked:pressed", "checked", "checked:hover", "checked:pressed"},
                    style_ == 0 ? "funnel.png" : "loading.png");
}

void HotspotStatusManager::onHotspotStateChange(int state) {
  if (!switch_) {
    return;
  }
  switch_->setEnabled(false);
  switch_->setStyleSheet(ChangingStyleSheet());
  if (state != Qt::Unchecked || !allowClose_) {
    links_.hotspot.OpenHotspot(false);
  } else {
    links_.hotspot.CloseHotspot();
  }
}

void HotspotStatusManager::onUpdateHotspotInfo() {
  if (!switch_) {
    return;
  }
  HotspotController* controller = &links_.hotspot;
  const bool opened = controller->GetHotspotState() == HotspotController::Opened;
  const bool wasBlocked = switch_->blockSignals(true);
  switch_->setChecked(opened);
  if (label_) {
    if (opened) {
      label_->setText(tr("Hotspot name : ") + QString::fromStdString(controller->GetSsid()) + "\n" +
                      tr("Hotspot password: ") + QString::fromStdString(controller->GetPassword()));
    } else {
      label_->setText(unstableWarning_ ? tr("Hotspot may be unstable. It is recommended to use Wi-Fi if available.")
                                       : QString());
    }
  }
  switch_->blockSignals(wasBlocked);
  switch_->setStyleSheet(SettledStyleSheet());
  switch_->setEnabled(true);
}

void HotspotStatusManager::OnHotspotInfoChanged() {
  onUpdateHotspotInfo();
  emit hotspotInfoChanged();
}

void HotspotStatusManager::onStartupWifiSucceed() { startupSucceeded_ = true; }

void HotspotStatusManager::onStartupWifiFailed(int state) {
  lastFailure_ = state;
  if (!startupSucceeded_) {
    startupSucceeded_ = true;
    return;
  }
  if (label_ && !label_->isVisible() && switch_ && !switch_->isVisible()) {
    return;
  }
  if (failureDialogsEnabled_) {
    ShowFailureDialog(state);
  }
}

void HotspotStatusManager::ShowFailureDialog(int state) {
  QWidget* content = nullptr;
  QString title;
  switch (state) {
    case HotspotController::StartFailed:
      content = new WifiFailedWidget(nullptr);
      title = tr("Fail to Start Hotspot");
      break;
    case HotspotController::AdapterNotStarted:
      content = new WirelessAdapterUnstartedWidget(nullptr);
      title = content->windowTitle();
      break;
    case HotspotController::AdapterUnsupported:
      content = new WirelessAdapterUnsupportedWidget(nullptr);
      title = content->windowTitle();
      break;
    default:
      return;
  }
  CLOG(INFO) << "failure dialog for hotspot status " << state;
  CorvaneMessageBox box(switch_ ? switch_->window() : nullptr, content, title);
  const int result = box.exec();
  if (result != QDialog::Accepted && state != HotspotController::AdapterUnsupported) {
    Singleton<UserAnalyticsManager>::Instance()->SendConnectLaunchHotspotFailedCloseTips();
  }
}

void HotspotStatusManager::onUpdateClientConnectedInfo() {
  const std::string hotspotIp = links_.hotspot.GetIp();
  if (!links_.clientIp || !links_.disconnectClient) {
    CLOG(WARNING) << "no phone link was given; the phone's network is not checked";
    return;
  }
  const Ipv4Address clientIp = links_.clientIp();
  if (hotspotIp.empty() || clientIp.IsUnspecified() || UpToLastDot(hotspotIp) != UpToLastDot(clientIp.ToString())) {
    return;
  }
  CLOG(INFO) << "the phone was on the hotspot that went away: disconnected";
  links_.disconnectClient();
}

bool HotspotStatusManager::nativeEventFilter(const QByteArray& eventType, void* message, long* result) {
  (void)result;
  if ((eventType == "windows_generic_MSG" || eventType == "windows_dispatcher_MSG") && message != nullptr &&
      static_cast<const platform::WindowMessage*>(message)->message == kServiceHotspotStoppedMessage) {
    links_.hotspot.OnServiceHotspotStopped();
  }
  return false;
}

void HotspotStatusManager::OnHotspotDevStatusChecking() {
  HotspotController* controller = &links_.hotspot;
  if (controller->GetHotspotState() != HotspotController::Opened || !controller->IsFType() ||
      !controller->IsMcuHotspotSupported() || !controller->IsMcuHotspot() || !switch_ ||
      NetworkUtils::IsPhysicalAdapterWithGateway(HotspotController::kMappingGateway)) {
    return;
  }
  CLOG(INFO) << "Network adapter for mapping is disabled";
  emit switch_->stateChanged(Qt::Unchecked);
}
