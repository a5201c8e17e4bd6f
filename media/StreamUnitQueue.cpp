#include "media/StreamUnitQueue.h"

#include <utility>

#include "platform/log/Log.h"

StreamUnitQueue::PushResult StreamUnitQueue::Push(Unit unit, bool startsDecoding) {
  if (resyncing_ && !startsDecoding) {
    LogDrop(unit.size());
    return PushResult::kDropped;
  }
  Held held;
  if (!budget_.Take(unit.size(), held.lease)) {
    resyncing_ = true;
    LogDrop(unit.size());
    return PushResult::kDropped;
  }
  resyncing_ = false;
  held.bytes = std::move(unit);
  return units_.Push(std::move(held)) ? PushResult::kQueued : PushResult::kStopped;
}

bool StreamUnitQueue::Pop(Unit& unit, bool wait) {
  Held held;
  if (!units_.Pop(held, wait)) {
    return false;
  }
  unit = std::move(held.bytes);
  return true;
}

void StreamUnitQueue::Clear() {
  units_.Clear();
  resyncing_ = false;
}

void StreamUnitQueue::LogDrop(std::size_t bytes) {
  uint64_t skipped = 0;
  if (dropLog_.Admit(skipped)) {
    CLOG(WARNING) << kind_ << " unit of " << bytes << " bytes dropped: the queued units hold " << budget_.Held()
                  << " of " << budget_.Max() << " bytes (" << skipped << " such lines left out before)";
  }
}
