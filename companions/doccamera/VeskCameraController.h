#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "companions/doccamera/CameraLinkState.h"
#include "core/net/SimpleService.h"

// The link to the maker's document-camera program on 127.0.0.1:55319: hands the pictures of a
// picture window over to it and tells the windows whether that is possible (stateChanged). The
// handshake, the version polls and the reconnects run only while a receiver is connected to
// stateChanged. The program receives picture paths, so SimpleService talks only to a listener of
// this user or root. Reached through Singleton<VeskCameraController>::Instance; never destroyed
// while the program runs.
//
// Threads: the link's I/O thread runs the virtual operations, the answers, the timers and the
// emissions of stateChanged (receivers on the GUI thread get it queued). InsertPictures blocks its
// caller's thread and fails at once on the I/O thread, which alone reads the answer.
class VeskCameraController : public QObject, public SimpleService {
  Q_OBJECT

 public:
  // Periods and bounds of the link; tests shorten them.
  struct Timing {
    // Before a connect is tried again, before the version is asked again.
    std::chrono::milliseconds period{6000};
    // A retry, or a poll, is scheduled at most once per guard.
    std::chrono::milliseconds guard{5000};
    long answerWaitMs = 3000;
  };

  static constexpr std::uint16_t kPort = 55319;

  VeskCameraController();
  VeskCameraController(std::uint16_t port, Timing timing);
  ~VeskCameraController() override;

  // Hands the pictures over; true when the program took them.
  bool InsertPictures(const std::vector<std::wstring>& paths);
  // Whether the program takes pictures, as last heard; stateChanged tells each change.
  bool IsEnabled() const { return state_.enabled; }
  // Enabled when `value` (the program's major version) is not 0.
  void SetState(int value);
  void RequestAppVersion();
  // For a new receiver of the connected link: greets the program (whose answer has the link ask its
  // version) when the link connected while no receiver listened, and so greeted nobody; asks the
  // version again otherwise.
  void GreetOrAskVersion();

 signals:
  void stateChanged(bool enabled);

 protected:
  void OnDisconnected() override;
  void OnConnected() override;
  void OnConnectFailed() override;
  void OnReceive(int id, const std::string& data) override;
  void OnError() override;

 private:
  bool HasReceiver() const;
  void EmitPendingState();
  // While a receiver listens, runs `task` one period from now, unless `last` (the time this was
  // last scheduled) lies less than one guard back.
  void ScheduleOncePerGuard(std::chrono::steady_clock::time_point& last, std::function<void()> task);

  const Timing timing_;
  CameraLinkState state_;

  std::mutex timersMutex_;
  std::chrono::steady_clock::time_point lastRetry_{};  // timers lock
  std::chrono::steady_clock::time_point lastPoll_{};   // timers lock
  // Whether the program was greeted on the present connection: not when it connected while no
  // receiver listened.
  std::atomic<bool> greeted_{false};
};
