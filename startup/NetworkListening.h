#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>

class QTimer;

// The phone's servers listening: opened at start-up and, while another program holds a port of
// theirs, tried again on the GUI thread's timer (a wait that grows from the first to the longest
// interval) until every one listens. The teacher is told which port is held, and when all listen.
// GUI thread only.
class NetworkListening : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kFirstRetry{1000};
  static constexpr std::chrono::milliseconds kLongestRetry{5000};

  // One try at every server that does not listen yet: true when all listen, else false with the
  // port that stopped it.
  using Listen = std::function<bool(uint16_t& heldPort)>;
  // A port another program holds; 0 once every server listens.
  using Notice = std::function<void(uint16_t heldPort)>;

  // The program's servers: the phone link's (NetworkController), then the file data server.
  static Listen ProgramServers();

  NetworkListening(Listen listen, Notice notice, std::chrono::milliseconds firstRetry = kFirstRetry,
                   std::chrono::milliseconds longestRetry = kLongestRetry);

  // The first try; false when a port is held, and the tries go on from the event loop.
  bool Start();

 private:
  void TryAgain();
  // Tells of a held port (or of none) when it differs from the last one told.
  void Tell(uint16_t heldPort);

  Listen listen_;
  Notice notice_;
  const std::chrono::milliseconds longestRetry_;
  std::chrono::milliseconds nextRetry_;
  QTimer* timer_;
  uint16_t told_ = 0;
};
