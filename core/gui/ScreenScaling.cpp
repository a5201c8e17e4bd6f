#include "core/gui/ScreenScaling.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

#include <atomic>
#include <mutex>

#include "platform/log/Log.h"

namespace {

std::atomic<double> g_devicePixelRatio{0.0};
std::atomic<double> g_dpiScale{0.0};
std::mutex g_screenMutex;

const QScreen* PrimaryScreen() {
  return QGuiApplication::instance() == nullptr ? nullptr : QGuiApplication::primaryScreen();
}

}  // namespace

double GetDevicePixelRatio() {
  if (g_devicePixelRatio.load() == 0.0) {
    std::lock_guard<std::mutex> lock(g_screenMutex);
    if (g_devicePixelRatio.load() == 0.0) {
      const QScreen* screen = PrimaryScreen();
      if (screen == nullptr) {
        CLOG(WARNING) << "no screen";
        return 1.0;
      }
      g_devicePixelRatio.store(screen->devicePixelRatio());
    }
  }
  return g_devicePixelRatio.load();
}

RECT ScaleRectByDevicePixelRatio(const QRect& rect) {
  const double ratio = GetDevicePixelRatio();
  const double left = rect.left() * ratio;
  const double top = rect.top() * ratio;
  RECT scaled;
  scaled.left = static_cast<int32_t>(left);
  scaled.top = static_cast<int32_t>(top);
  scaled.right = static_cast<int32_t>(left + rect.width() * ratio);
  scaled.bottom = static_cast<int32_t>(top + rect.height() * ratio);
  return scaled;
}

QSize ScaleSize(const QSize& size, double factor) {
  return QSize(qRound(size.width() * factor), qRound(size.height() * factor));
}

double GetDpiScale() {
  if (g_dpiScale.load() <= 0.001) {
    std::lock_guard<std::mutex> lock(g_screenMutex);
    const QScreen* screen = PrimaryScreen();
    if (screen == nullptr) {
      CLOG(WARNING) << "no screen";
      return 1.0;
    }
    g_dpiScale.store(screen->logicalDotsPerInchX() / 96.0);
  }
  return g_dpiScale.load();
}
