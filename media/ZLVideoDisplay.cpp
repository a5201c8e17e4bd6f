#include "media/ZLVideoDisplay.h"

#include <mutex>

#include "platform/log/Log.h"

namespace {

std::mutex doubleMutex;
std::shared_ptr<ZLVideoDisplay::Double> testDouble;

std::shared_ptr<ZLVideoDisplay::Double> CurrentDouble() {
  std::lock_guard<std::mutex> lock(doubleMutex);
  return testDouble;
}

}  // namespace

bool ZLVideoDisplay::Start() {
  if (const auto d = CurrentDouble()) {
    return d->Start();
  }
  CLOG(WARNING) << "not available";
  return false;
}

int ZLVideoDisplay::PushStreamPacket(std::vector<uint8_t> packet, bool keyFrame) {
  if (const auto d = CurrentDouble()) {
    return d->PushStreamPacket(std::move(packet), keyFrame);
  }
  CLOG(WARNING) << "not available";
  return 0;
}

void ZLVideoDisplay::SetCloseCallback(std::function<void()> callback) {
  if (const auto d = CurrentDouble()) {
    d->SetCloseCallback(std::move(callback));
    return;
  }
  CLOG(WARNING) << "not available";
}

void ZLVideoDisplay::quit() {
  if (const auto d = CurrentDouble()) {
    d->quit();
    return;
  }
  CLOG(WARNING) << "not available";
}

void ZLVideoDisplay::SetDoubleForTesting(std::shared_ptr<Double> d) {
  std::lock_guard<std::mutex> lock(doubleMutex);
  testDouble = std::move(d);
}
