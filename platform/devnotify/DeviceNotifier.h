#pragma once

#include <deque>
#include <mutex>

#include "platform/devnotify/DeviceBroadcast.h"
#include "platform/devnotify/DeviceEvent.h"

struct udev;
struct udev_monitor;

namespace platform {

// Device-change notifications: a udev monitor of USB and HID devices, plus events that tests
// inject. Each "add" or "remove" becomes one broadcast; a device without a Windows device
// interface comes as a broadcast of another device type, other actions are not passed on.
// The thread that opened the notifier owns it and calls Next; Inject may come from any thread.
class DeviceNotifier {
 public:
  DeviceNotifier() = default;
  ~DeviceNotifier();
  DeviceNotifier(const DeviceNotifier&) = delete;
  DeviceNotifier& operator=(const DeviceNotifier&) = delete;

  // Starts listening; false when nothing could ever arrive. Without udev (no daemon, no netlink
  // socket) the notifier logs that and still delivers injected events.
  bool Open();

  // Blocks until the next broadcast. False when waiting failed; the notifier is then done.
  bool Next(DeviceBroadcast& broadcast);

  // Hands `event` to every open notifier as if udev had reported it (the hook for tests).
  static void Inject(const DeviceEvent& event);

 private:
  void OpenMonitor();
  bool TakeInjected(DeviceEvent& event);
  bool ReceiveFromMonitor(DeviceEvent& event);

  int wakeFd_ = -1;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  std::mutex injectedMutex_;
  std::deque<DeviceEvent> injected_;
};

}  // namespace platform
