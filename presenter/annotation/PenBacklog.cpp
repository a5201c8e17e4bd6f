#include "presenter/annotation/PenBacklog.h"

#include "platform/log/Log.h"

bool PenBacklog::Admit(Event event) {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (event) {
    case Event::kDown:
      if (waiting_ >= kMostWaiting) {
        droppingStroke_ = true;
        Drop();
        return false;
      }
      droppingStroke_ = false;
      strokeOpen_ = true;
      break;
    case Event::kMove:
      if (droppingStroke_ || waiting_ >= kMovesWaiting) {
        Drop();
        return false;
      }
      break;
    case Event::kUp:
      // An up with no stroke open would begin one.
      if (droppingStroke_ || (waiting_ >= kMostWaiting && !strokeOpen_)) {
        droppingStroke_ = false;
        Drop();
        return false;
      }
      strokeOpen_ = false;
      break;
  }
  ++waiting_;
  return true;
}

void PenBacklog::Taken() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_ > 0) {
    --waiting_;
  }
}

void PenBacklog::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_ = 0;
  strokeOpen_ = false;
  droppingStroke_ = false;
}

std::size_t PenBacklog::Waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

void PenBacklog::Drop() {
  uint64_t skipped = 0;
  if (dropLog_.Admit(skipped)) {
    CLOG(WARNING) << "pen events come faster than the screen draws them: " << waiting_
                  << " wait, one dropped (" << skipped << " more before it)";
  }
}
