#include "platform/devnotify/DeviceNotifier.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>

#include "platform/devnotify/DeviceInterfacePath.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

// Open notifiers, for Inject. Never destroyed: a notifier thread may outlive static destruction.
std::mutex& OpenNotifiersMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::set<DeviceNotifier*>& OpenNotifiers() {
  static auto* notifiers = new std::set<DeviceNotifier*>;
  return *notifiers;
}

std::optional<DeviceBroadcast> ToBroadcast(const DeviceEvent& event) {
  DeviceBroadcast broadcast;
  if (event.action == "add") {
    broadcast.event = DeviceBroadcast::kDeviceArrival;
  } else if (event.action == "remove") {
    broadcast.event = DeviceBroadcast::kDeviceRemoveComplete;
  } else {
    return std::nullopt;
  }
  broadcast.interfacePath = DeviceInterfacePath::FromEvent(event);
  broadcast.deviceType = broadcast.interfacePath.empty() ? DeviceBroadcast::kDevTypeDevNode
                                                         : DeviceBroadcast::kDevTypeDeviceInterface;
  return broadcast;
}

DeviceEvent ToEvent(udev_device* device) {
  DeviceEvent event;
  const char* action = udev_device_get_action(device);
  event.action = action ? action : "";
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
    const char* value = udev_list_entry_get_value(entry);
    event.properties[udev_list_entry_get_name(entry)] = value ? value : "";
  }
  return event;
}

}  // namespace

DeviceNotifier::~DeviceNotifier() {
  {
    std::lock_guard<std::mutex> lock(OpenNotifiersMutex());
    OpenNotifiers().erase(this);
  }
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

bool DeviceNotifier::Open() {
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    CLOG(ERROR) << "eventfd failed: " << std::strerror(errno);
    return false;
  }
  OpenMonitor();
  std::lock_guard<std::mutex> lock(OpenNotifiersMutex());
  OpenNotifiers().insert(this);
  return true;
}

void DeviceNotifier::OpenMonitor() {
  udev_ = udev_new();
  if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_) {
    CLOG(WARNING) << "udev monitor could not be created (" << std::strerror(errno)
                  << "); only injected device events will arrive";
    return;
  }
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", nullptr) < 0 ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hid", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    CLOG(WARNING) << "udev monitor could not be started; only injected device events will arrive";
    udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    return;
  }
  // libudev quietly hands out a deaf monitor when the udev daemon does not run.
  if (access("/run/udev/control", F_OK) != 0) {
    CLOG(WARNING) << "udev does not run; only injected device events will arrive";
  }
}

bool DeviceNotifier::Next(DeviceBroadcast& broadcast) {
  for (;;) {
    DeviceEvent event;
    while (TakeInjected(event) || ReceiveFromMonitor(event)) {
      if (auto translated = ToBroadcast(event)) {
        broadcast = std::move(*translated);
        return true;
      }
    }

    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {monitor_ ? udev_monitor_get_fd(monitor_) : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      CLOG(ERROR) << "poll failed: " << std::strerror(errno);
      return false;
    }
    if ((fds[0].revents | fds[1].revents) & POLLNVAL) {
      CLOG(ERROR) << "device notification descriptor closed";
      return false;
    }
    if (fds[0].revents & POLLIN) {
      std::uint64_t count;
      if (read(wakeFd_, &count, sizeof count) < 0 && errno != EAGAIN) {
        CLOG(ERROR) << "eventfd read failed: " << std::strerror(errno);
        return false;
      }
    }
  }
}

bool DeviceNotifier::TakeInjected(DeviceEvent& event) {
  std::lock_guard<std::mutex> lock(injectedMutex_);
  if (injected_.empty()) return false;
  event = std::move(injected_.front());
  injected_.pop_front();
  return true;
}

bool DeviceNotifier::ReceiveFromMonitor(DeviceEvent& event) {
  if (!monitor_) return false;
  // Non-blocking; also clears a pending socket error such as a receive-buffer overrun.
  udev_device* device = udev_monitor_receive_device(monitor_);
  if (!device) return false;
  event = ToEvent(device);
  udev_device_unref(device);
  return true;
}

void DeviceNotifier::Inject(const DeviceEvent& event) {
  static const std::uint64_t one = 1;
  std::lock_guard<std::mutex> lock(OpenNotifiersMutex());
  for (DeviceNotifier* notifier : OpenNotifiers()) {
    {
      std::lock_guard<std::mutex> queueLock(notifier->injectedMutex_);
      notifier->injected_.push_back(event);
    }
    if (write(notifier->wakeFd_, &one, sizeof one) < 0 && errno != EAGAIN) {
      CLOG(ERROR) << "eventfd write failed: " << std::strerror(errno);
    }
  }
}

}  // namespace platform
