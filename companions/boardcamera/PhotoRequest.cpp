#include "companions/boardcamera/PhotoRequest.h"

bool PhotoRequestSlot::RequestAndWait(const std::wstring& path, long limitMs) {
  auto request = std::make_shared<PhotoRequest>(path);
  std::atomic_store(&current_, request);
  if (!request->latch.Wait(limitMs)) {
    int standing = 1;
    if (request->requested.compare_exchange_strong(standing, 0)) return false;
    // A frame is serving it: its outcome follows within one conversion.
    while (!request->latch.Wait(1000)) {
    }
  }
  return request->succeeded;
}

std::shared_ptr<PhotoRequest> PhotoRequestSlot::Pending() const {
  auto request = std::atomic_load(&current_);
  return request != nullptr && request->requested.load() == 1 ? request : nullptr;
}

std::shared_ptr<PhotoRequest> PhotoRequestSlot::Take() {
  auto request = std::atomic_load(&current_);
  int standing = 1;
  return request != nullptr && request->requested.compare_exchange_strong(standing, 2) ? request : nullptr;
}

void PhotoRequestSlot::Finish(PhotoRequest& request, bool succeeded) {
  request.succeeded = succeeded;
  request.latch.CountDown();
}
