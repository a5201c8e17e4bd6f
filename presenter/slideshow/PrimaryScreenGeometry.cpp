#include "presenter/slideshow/PrimaryScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/log/Log.h"

void PrimaryScreenGeometry::Watch() {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (application == nullptr) {
    CLOG(WARNING) << "no GUI application: the primary screen is unknown";
    return;
  }
  connect(application, &QGuiApplication::primaryScreenChanged, this, &PrimaryScreenGeometry::Follow,
          Qt::UniqueConnection);
  Follow(QGuiApplication::primaryScreen());
}

QRect PrimaryScreenGeometry::Get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return geometry_;
}

void PrimaryScreenGeometry::Follow(QScreen* screen) {
  if (screen_ != nullptr) {
    disconnect(screen_, nullptr, this, nullptr);
  }
  screen_ = screen;
  if (screen == nullptr) {
    Store(QRect());
    return;
  }
  connect(screen, &QScreen::geometryChanged, this, &PrimaryScreenGeometry::Store);
  connect(screen, &QObject::destroyed, this, [this] { screen_ = nullptr; });
  Store(screen->geometry());
}

void PrimaryScreenGeometry::Store(const QRect& geometry) {
  std::lock_guard<std::mutex> lock(mutex_);
  geometry_ = geometry;
  CLOG(INFO) << "primary screen " << geometry.width() << "x" << geometry.height() << " at " << geometry.x() << ","
             << geometry.y();
}
