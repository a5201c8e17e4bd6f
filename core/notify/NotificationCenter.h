#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/notify/VXINotificationObserver.h"

// The in-process notification centre: observer lists by notification name.
// Any thread may add observers and post; observers run on the posting thread, in the order they
// were added, outside the centre's lock (so an observer may post or add observers itself).
class NotificationCenter {
 public:
  static NotificationCenter* Instance();

  // Appends the observer to the name's list; an observer added twice is called twice.
  void AddObserver(const std::string& name, VXINotificationObserver* observer);

  // Calls every observer of the name with the name and the object. Observers added while the
  // calls run are not called for this posting.
  void PostNotification(const std::string& name, void* object);

 private:
  NotificationCenter() = default;

  std::mutex mutex_;
  std::map<std::string, std::vector<VXINotificationObserver*>> observers_;
};
