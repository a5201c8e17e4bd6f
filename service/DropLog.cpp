#include "service/DropLog.h"

#include "platform/log/Log.h"

void DropLog::Drop(const std::string& reason) {
  ++dropped_;
  const auto now = std::chrono::steady_clock::now();
  if (lines_ == 0 || now - windowStart_ >= kWindow) {
    if (unlogged_ > 0) {
      CLOG(WARNING) << unlogged_ << " more datagrams dropped";
    }
    windowStart_ = now;
    lines_ = 0;
    unlogged_ = 0;
  }
  if (lines_ < kLinesPerWindow) {
    ++lines_;
    CLOG(WARNING) << reason;
  } else {
    ++unlogged_;
  }
}
