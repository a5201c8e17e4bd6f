#include "platform/session/SessionMonitor.h"

#include <systemd/sd-login.h>

namespace platform {

struct SessionMonitor::Monitor {
  sd_login_monitor* watch = nullptr;
};

SessionMonitor::SessionMonitor() {
  sd_login_monitor* watch = nullptr;
  // The seats' records name each seat's active session.
  if (sd_login_monitor_new("seat", &watch) >= 0) {
    monitor_ = new Monitor{watch};
  }
}

SessionMonitor::~SessionMonitor() {
  if (monitor_ != nullptr) {
    sd_login_monitor_unref(monitor_->watch);
    delete monitor_;
  }
}

int SessionMonitor::Fd() const { return monitor_ != nullptr ? sd_login_monitor_get_fd(monitor_->watch) : -1; }

void SessionMonitor::Flush() {
  if (monitor_ != nullptr) {
    sd_login_monitor_flush(monitor_->watch);
  }
}

}  // namespace platform
