#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>

// Whether the PC is the computer module of the maker's interactive panel, as its MCU answers once
// at start-up, and the panel board's IPv4 address. One instance (Singleton<FTypeController>),
// living on the GUI thread; IsFType and GetBoardIp may be read from any thread.
class FTypeController : public QObject {
  Q_OBJECT

 public:
  void CheckIsFType();
  bool IsFType() const { return isFType_.load(); }
  // Network byte order, as inet_addr gives it; 0 when none is known.
  uint32_t GetBoardIp() const { return boardIp_.load(); }

 signals:
  void fTypeNotify();

 public slots:
  void OnFTypeClarify(bool isFType);
  void OnIPNotify(QString ip);

 private:
  std::atomic<bool> isFType_{false};
  std::atomic<uint32_t> boardIp_{0};
};
