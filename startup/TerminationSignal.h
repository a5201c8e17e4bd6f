#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT, SIGHUP and SIGQUIT (a session's logout, `kill`, Ctrl+C, Ctrl+\) into the
// end of the event loop, so that the program leaves through its exit sequence as it does from the
// tray's Exit.
// Install before anything else may receive the signal; Watch once the application exists, on the
// GUI thread. A signal that arrives before Watch ends the loop as soon as it runs.
class TerminationSignal : public QObject {
  Q_OBJECT

 public:
  static bool Install();

  TerminationSignal();
  ~TerminationSignal() override;

 private slots:
  void onSignal();

 private:
  QSocketNotifier* notifier_ = nullptr;
};
