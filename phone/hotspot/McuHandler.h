#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class Mcu;

// The commands to the panel MCU (main code 0x34) and its replies as signals. One instance
// (Singleton<McuHandler>), never destroyed. Commands may be sent from any thread; replies are
// handled and the signals emitted on the MCU's receive thread, so receivers on the GUI thread get
// them queued.
class McuHandler : public QObject {
  Q_OBJECT

 public:
  static constexpr uint8_t kNetMainCode = 0x34;
  static constexpr int kOpenTimeoutSeconds = 90;
  static constexpr int kCloseTimeoutSeconds = 10;

  McuHandler();
  ~McuHandler() override;

  bool Startup();
  void CheckBoard();
  void RequestHotspotState();
  void RequestHotspotInfo();
  void RequestIp();
  void OpenHotspot();
  void CloseHotspot();
  // Tests shorten the close's time-out; the program keeps kCloseTimeoutSeconds.
  void SetCloseTimeoutForTesting(int seconds) { closeTimeoutSeconds_ = seconds; }

 signals:
  void fTypeNotify(bool isFType);
  void controlHotspotFailed();
  void hotspotStateNotify(int state);
  void hotspotInfoNotify(QString ssid, QString password);
  void networkTypeNotify(int type);
  void networkStateNotify(int state);
  void ipNotify(QString ip);

 private:
  void HandleMcu(uint8_t mainCode, uint8_t subCode, const std::string& data);
  void HandleMcuNetInfo(uint8_t subCode, const std::string& data);
  void SendCommand(uint8_t subCode, const std::string& data = std::string());
  // Sends the switch command and watches it with the control timer.
  void SwitchHotspot(uint8_t on, int timeoutSeconds);
  void CancelControlTimer();
  void ControlHotSpotTimeout();

  std::mutex startMutex_;
  int startCount_ = 0;
  std::atomic<uint64_t> controlTimerId_{0};
  std::atomic<int> closeTimeoutSeconds_{kCloseTimeoutSeconds};
  std::unique_ptr<Mcu> mcu_;
};
