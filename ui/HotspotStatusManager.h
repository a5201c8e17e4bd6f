#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

#include "ui/PanelLinks.h"

class QCheckBox;
class QLabel;
class QTimer;

// The user-interface side of the hotspot for one switch (the main panel's, or one of the guide's
// pages): turns the controller's statuses into signals on the GUI thread, keeps the switch and its
// label in step with the controller, opens or closes the hotspot when the switch is flipped, shows
// the failure dialog of a failed start, watches the panel's mapping adapter every 2 s, disconnects
// a phone that used a hotspot that went away, and passes window message 2029 (the elevated
// service's soft AP stopped) on to the controller.
//
// Lives on the GUI thread. Only the status listener runs elsewhere (with the controller's listener
// mutex held): it only emits signals, which reach the slots queued, so a failure dialog's nested
// event loop never runs while that mutex is held.
class HotspotStatusManager : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  static constexpr unsigned kServiceHotspotStoppedMessage = 2029;
  static constexpr int kDeviceCheckIntervalMs = 2000;

  // `style` 0: the guide's switch images; 1: the main panel's.
  HotspotStatusManager(PanelLinks links, int style, QObject* parent = nullptr);
  ~HotspotStatusManager() override;

  void BindHotspotSwitch(QCheckBox* hotspotSwitch, QLabel* label, bool unstableWarning);
  bool IsHotspotOpened() const;
  bool IsHotspotChanging() const;
  void SetAllowClose(bool allowClose) { allowClose_ = allowClose; }
  void DisableFailureDialogs() { failureDialogsEnabled_ = false; }
  void ResetStartupSucceeded() { startupSucceeded_ = false; }
  void ShowLastStartupFailure() { ShowFailureDialog(lastFailure_); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

 signals:
  void startupWifiSucceed();
  void updateHotspotInfo();
  void startupWifiFailed(int state);
  void updateClientConnectedInfo();
  void hotspotInfoChanged();
  void hotspotStateChanged();

 public slots:
  void onHotspotStateChange(int state);
  void onUpdateHotspotInfo();
  void onStartupWifiFailed(int state);
  void onStartupWifiSucceed();
  void onUpdateClientConnectedInfo();
  void OnHotspotInfoChanged();
  void OnHotspotDevStatusChecking();

 private:
  void ShowFailureDialog(int state);
  QString SettledStyleSheet() const;
  QString ChangingStyleSheet() const;

  PanelLinks links_;
  QPointer<QCheckBox> switch_;
  QPointer<QLabel> label_;
  QTimer* deviceCheckTimer_ = nullptr;
  int listenerId_ = 0;
  bool allowClose_ = true;
  bool unstableWarning_ = false;
  bool failureDialogsEnabled_ = true;
  bool startupSucceeded_ = true;
  int style_;
  int lastFailure_ = 0;
};
