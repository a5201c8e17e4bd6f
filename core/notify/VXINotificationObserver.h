#pragma once

#include <string>

// Receives notifications from the NotificationCenter, synchronously on the posting thread.
// Observers are registered for the life of the process; destroying one does not unregister it.
class VXINotificationObserver {
 public:
  virtual void OnNotification(const std::string& name, void* object) {}

 protected:
  ~VXINotificationObserver() = default;
};
