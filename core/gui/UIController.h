#pragma once

#include <QObject>

// Relays the phone's connection state from the phone's worker threads to the user interface.
// One instance (Singleton<UIController>), never destroyed. The Emit calls come from any thread;
// receivers connect with automatic (queued) connections and run on the GUI thread.
class UIController : public QObject {
  Q_OBJECT

 public:
  void EmitClientConnect();
  void EmitClientDisconnect(bool bPopupMsg);

 signals:
  void clientConnect();
  void clientDisconnect(bool bPopupMsg);
  void showOldVersionDialog(bool show);
};
