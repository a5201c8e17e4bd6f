#pragma once

#include <QObject>
#include <QString>

#include <json/value.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CountDownLatch;
class ZLCommandHandler;
namespace platform {
class ChildProcess;
}

// The Wi-Fi hotspot through which the phone joins the PC's network. Three ways open it: the panel
// board's hotspot through the panel MCU (when the PC sits inside the panel and the board has one),
// the outside program Wavemast over a pipe (when the PC counts as Windows 10 or later), or the
// elevated service's soft AP over its command socket (otherwise, and by default on Linux). Owns the hotspot's state, name, password and address and
// reports every change to its status listeners.
//
// One instance (Singleton<HotspotController>) living on the GUI thread. Open and close may be
// called from any thread; the PC-side work runs in order on the controller's own worker thread.
// Listeners are called with the listener mutex held, on the reporting thread (worker, GUI thread
// or caller); they must return quickly and must not add or remove listeners.
class HotspotController : public QObject {
  Q_OBJECT

 public:
  enum HotspotStatus {
    Opened = 0,
    Closed = 1,
    Opening = 2,
    Closing = 3,
    StartFailed = 4,
    ServiceStopped = 5,
    AdapterNotStarted = 6,
    AdapterUnsupported = 7,
  };
  using StatusListener = std::function<void(HotspotStatus)>;

  // The default gateway of the adapter that maps the panel board's network.
  static constexpr const char* kMappingGateway = "192.168.53.1";
  static constexpr int kPipeReplyTimeoutMs = 20000;
  // Tests shorten the wait for Wavemast's reply; the program keeps kPipeReplyTimeoutMs.
  static void SetPipeReplyTimeoutForTesting(int ms);

  HotspotController();
  ~HotspotController() override;

  // `notice` tells the local command peer that a start it asked for failed. Start-up hands it in
  // before Init; without it the peer hears nothing.
  void SetLocalPeerErrorNotice(std::function<void()> notice);
  void Init();
  void OpenHotspot(bool notifyLocalPeer);
  void CloseHotspot();

  std::string GetSsid();
  std::string GetPassword();
  std::string GetIp();
  int GetHotspotState() const { return openState_.load(); }
  bool IsMcuHotspotSupported() const { return mcuSupported_.load(); }
  bool IsMcuHotspot() const { return mcuInUse_.load(); }
  bool IsFType();

  int AddStatusListener(StatusListener listener);
  void RemoveStatusListener(int id);

  // Window message 2029: the elevated service's soft AP stopped.
  void OnServiceHotspotStopped();

 signals:
  void hotspotInfoChanged();

 public slots:
  void OnFTypeClarify();
  void OnControlHotspotFailed();
  void OnHotspotStateChanged(int state);
  void OnHotspotInfoChanged(QString ssid, QString password);

 private:
  // The worker thread and the queue of its jobs.
  struct Impl;

  void InitSsidAndPassword();
  void Post(std::function<void()> job);
  void CallbackAll(HotspotStatus status);

  // Worker thread.
  void OpenHotspotExcute(bool notify);
  void EnableNetAdapter(bool notify);
  void CloseHotspotExcute();
  bool OpenWin10Hotspot(const Json::Value& request, Json::Value& reply);
  bool LaunchWavemast();
  void KillWavemast();
  void FindHostedNetworkIp();
  // Ends a failed start: open state 1 and the failure status; the local peer is told when asked.
  void EndStart(HotspotStatus status, bool notify);
  void OnOpenSucceeded();
  void OnOpenFailed(bool notify);
  void OpenWithMcu();

  std::mutex infoMutex_;  // guards the three texts
  std::string ssid_;
  std::string password_;
  std::string ip_;

  std::atomic<int> openState_{Closed};
  std::atomic<bool> mcuSupported_{false};
  std::atomic<bool> mcuInUse_{false};

  std::mutex noticeMutex_;
  std::function<void()> localPeerErrorNotice_;
  std::mutex listenerMutex_;
  std::map<int, StatusListener> listeners_;
  int nextListenerId_ = 1;

  std::atomic<bool> notifyLocalPeer_{false};
  std::atomic<int> openRequested_{0};

  // Worker thread only.
  std::string deviceIds_;
  bool deviceIdsLoaded_ = false;
  std::shared_ptr<CountDownLatch> replyLatch_;
  std::shared_ptr<ZLCommandHandler> pipeClient_;
  std::unique_ptr<platform::ChildProcess> wavemast_;
  const std::wstring pipeName_ = L"CorvaneWin10Hotspot";

  std::unique_ptr<Impl> impl_;
};
