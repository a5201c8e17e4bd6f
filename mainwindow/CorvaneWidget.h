#pragma once

#include <QAbstractNativeEventFilter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/CorvaneForm.h"
#include "ui/PanelLinks.h"

class ClientController;
class HotspotStatusManager;
class PopUpMessageHelper;
class QTimer;

// The main window's panel below the title bar: the QR code the phone scans, the network the phone
// has to join, the hotspot switch, the connected phone, and the settings and about pages. It is
// also the program's native event filter for the session lock messages and the activation
// message of a second instance. GUI thread only; phone connect and disconnect arrive queued.
class CorvaneWidget : public QWidget, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  static constexpr unsigned kSessionChangeMessage = 689;
  static constexpr unsigned kShowWindowMessage = 2024;
  static constexpr int kQRCodeIntervalMs = 1000;
  // The calibration window's modes: the logo opens calibrating, the QR code locating.
  static constexpr int kCalibrateMode = 0;
  static constexpr int kLocateMode = 1;

  // What the panel uses of the phone link, the hotspot, the panel board and the blackboard
  // camera. Start-up binds it to the program's objects; a test may bind its own.
  struct Links {
    PanelLinks panel;
    ClientController& client;
    PopUpMessageHelper& popUps;
    // Whether the PC sits in a panel whose board has a network of its own, and the board's
    // address (0 while unknown).
    std::function<bool()> isFType;
    std::function<uint32_t()> boardIp;
    // The session was locked (true) or unlocked.
    std::function<void(bool locked)> sessionLockChanged;
    std::function<std::size_t()> localCommandSessions;
    std::function<bool()> isCameraAvailable;
  };

  explicit CorvaneWidget(Links links, QWidget* parent = nullptr);
  ~CorvaneWidget() override;

  // What the panel was handed, for the frame and the pages it opens (the first-run guide).
  const Links& Handed() const { return links_; }
  // False while no camera check was given.
  bool IsCameraAvailable() const;

  bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

  QPixmap getQRCodePicture();
  void ShowInfoPage();
  void ShowSettingPage();
  void ShowAboutPage();
  void RefreshComputerName();
  void RefreshPassword();
  void RefreshHotspotInfo();
  void SetComputerNameText(const QString& name);
  void SetPasswordText(const QString& password);
  void SetVersionText();

  // The text the QR code carries now, in the chosen form.
  std::string BuildQRCodeText();

  // Tells the teacher on the QR page that another program holds `port`, which the program's
  // servers could not listen on; 0 takes the notice away.
  void ShowPortInUse(uint16_t port);

 signals:
  void languageChange(int index);
  void popMessage(const QString& message);
  void showWindow();
  void showDownloadHeader();
  void showPhonePage();
  void showQRCodePage();
  void showBackHeader();
  void showBubbleWidget();
  void howtoConnectButtonClicked();

 public slots:
  void onConnectionSettingClick();
  void onSwitchtoNewQRCodeClicked();
  void onSwitchtoOldQRCodeClicked();
  void onAutoStartStateChange(int state);
  void onLanguageChange(int index);
  void onCheckUpdateClicked();

 protected slots:
  void onClientConnected();
  void onClientDisconnected(bool bPopupMsg);
  void onShowQRCodePage();
  void onShowPhonePage();
  void onUpdateQRCode();
  void onDisConnectedClicked();
  void onOpenHotspotSucceed();
  void onStartupWifiFailed();
  void networkSettingsButtonClicked();
  void hotspotFailedMsgButtonClicked();
  void onHotspotStateChange(int state);

 private slots:
  void UpdateHotspotStackWidgetIndex();
  void onQRCodeClicked();
  void onAboutLogoClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool IsFType() const;
  std::vector<uint32_t> QueryLocalIPTable();
  bool HasLocalIp();
  void UpdateNetworkInfo();
  void CheckWithoutWifiName();
  void CheckWithoutWireless();
  void ShowWiredPage();
  void ShowNetworkFailed(int page);
  void RetranslatePortInUse();
  void InitSettingPage();
  void startQRCodeTimer();
  void stopQRCodeTimer();
  bool IsLocalPeerConnected() const;
  // The calibration window in `mode` (kCalibrateMode, kLocateMode), or why there is none.
  void OpenCalibration(int mode);

  CorvaneForm ui_;
  QPixmap qrPixmap_;
  bool qrPixmapStale_ = false;
  Links links_;
  HotspotStatusManager* hotspotStatusManager_;
  QTimer* qrTimer_;
  QPointer<QWidget> calibrateWindow_;
  std::string lastQRCodeText_;
  // The addresses last written to the log: they are logged again only when they change.
  std::vector<uint32_t> loggedLocalIps_;
  uint16_t portInUse_ = 0;
  // The text whose image could not be made: tried again only when the text changes, so a text
  // that cannot be encoded is logged once, not every second.
  std::string failedQRCodeText_;
};
