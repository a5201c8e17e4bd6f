#pragma once

#include <QObject>
#include <QString>

// Raises one notice per message: connect a signal popMessage(const QString&) to onPopMessage, from
// any thread (the slot runs on the GUI thread, where the one instance must be made).
class PopUpMessageHelper : public QObject {
  Q_OBJECT

 public slots:
  void onPopMessage(QString message);
};
