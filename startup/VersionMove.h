#pragma once

#include <QAbstractNativeEventFilter>
#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <string>
#include <vector>

#include "core/notify/VXINotificationObserver.h"

class QWidget;

// Moves the running main program to a version of it installed while it ran (an update through the
// package manager or the update service, a reinstallation). Once the installation's newest main
// program (<root>/LatestVersion/<this program's name>, the root being the folder above the one the
// program started from) is another file than the one running, and the package manager has finished
// with the package that file came from (configured, not merely unpacked: the program's exit would
// otherwise tell the elevated service to end in the middle of its installation), the program leaves
// through its exit sequence at the first moment no phone is logged in, and the newest one takes its
// place in the same process, put away in the tray when the window was. The elevated service's word
// that the update the teacher accepted is installed moves it at once. A program outside an
// installation (no LatestVersion beside its folder) never moves. GUI thread; lives for the rest of
// the process (the notification centre keeps it), the window it was given only as long as that.
class VersionMove : public QObject, public QAbstractNativeEventFilter, public VXINotificationObserver {
 public:
  // Watches the installation above the folder the running program started from.
  static VersionMove* Start(QWidget* window);
  // Watches the installation `root`; `window` is the main window.
  VersionMove(const std::string& root, QWidget* window);

  // The program to run in this process's place once the exit sequence has run, its path first and
  // then its arguments; empty while the program does not move.
  const std::vector<std::string>& Successor() const { return successor_; }
  // After the exit sequence: runs `successor` in this process. Where it cannot run (a file that is
  // no program), this version starts again in this process with its own arguments `argv`, told why,
  // and stays on it: it logs the failure and moves to that file no more. Returns only when neither
  // could run (nothing is left to run: the caller ends the process).
  static void RunSuccessor(const std::vector<std::string>& successor, char** argv);

  // The elevated service's message that the update is installed.
  bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
  // The last phone left.
  void OnNotification(const std::string& name, void* object) override;

 private:
  // Moves when another program is installed as the newest and, unless `now`, no phone is logged in.
  void Look(bool now);
  bool NewerInstalled() const;
  // The package manager has configured the package the newest program came from (or it came from
  // none); else it looks again after a while.
  bool Configured();

  const std::string newest_;
  // The newest program this version's last start could not run, whose file it stays on.
  std::string unrunnable_;
  const QPointer<QWidget> window_;
  QFileSystemWatcher watcher_;
  // The installation's folder changes many times while a package unpacks: looked at once it rests.
  QTimer settle_;
  bool toldWaiting_ = false;
  bool toldUnconfigured_ = false;
  std::vector<std::string> successor_;
};
