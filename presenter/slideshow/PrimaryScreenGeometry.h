#pragma once

#include <QObject>
#include <QRect>
#include <mutex>

class QScreen;

// The primary screen's geometry, read on the GUI thread and kept up to date from the screen's own
// change signals, so that worker threads can use it without touching the toolkit's screen API.
// Watch runs on the GUI thread; Get from any thread (an empty rectangle until the first read).
class PrimaryScreenGeometry : public QObject {
  Q_OBJECT

 public:
  void Watch();
  QRect Get() const;

 private:
  void Follow(QScreen* screen);
  void Store(const QRect& geometry);

  mutable std::mutex mutex_;
  QRect geometry_;
  QScreen* screen_ = nullptr;
};
