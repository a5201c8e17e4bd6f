#include "presenter/annotation/UndoBacklog.h"

#include "platform/log/Log.h"

bool UndoBacklog::Admit() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_ < kMostWaiting) {
    ++waiting_;
    return true;
  }
  uint64_t skipped = 0;
  if (dropLog_.Admit(skipped)) {
    CLOG(WARNING) << "undo steps come faster than the screen takes them: " << waiting_ << " wait, one dropped ("
                  << skipped << " more before it)";
  }
  return false;
}

void UndoBacklog::Taken() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_ > 0) {
    --waiting_;
  }
}

void UndoBacklog::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_ = 0;
}
