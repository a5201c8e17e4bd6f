#pragma once

#include <QObject>

// Finishes start-up from the first pass of the event loop, on the main thread, so that the
// window is up before the slower parts run.
class CorvaneDeferedInitHelper : public QObject {
  Q_OBJECT

 public slots:
  void Init();
};
