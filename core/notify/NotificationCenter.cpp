#include "core/notify/NotificationCenter.h"

NotificationCenter* NotificationCenter::Instance() {
  static NotificationCenter* const instance = new NotificationCenter();
  return instance;
}

void NotificationCenter::AddObserver(const std::string& name, VXINotificationObserver* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  observers_[name].push_back(observer);
}

void NotificationCenter::PostNotification(const std::string& name, void* object) {
  std::vector<VXINotificationObserver*> snapshot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    snapshot = observers_[name];
  }
  for (VXINotificationObserver* observer : snapshot) {
    observer->OnNotification(name, object);
  }
}
