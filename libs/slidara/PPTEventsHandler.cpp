#include "libs/slidara/PPTEventsHandler.h"

#include <mutex>

#include "libs/slidara/PPTEventMonitor.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/HResult.h"

using platform::automation::AutomationError;
using platform::automation::InvokeKind;
using platform::automation::Variant;

Variant PPTEventsHandler::Invoke(int32_t dispid, InvokeKind kind, const std::vector<Variant>& args) {
  if (kind != InvokeKind::kCall || (dispid != ppt::kEventSlideShowBegin && dispid != ppt::kEventSlideShowNextSlide &&
                                    dispid != ppt::kEventSlideShowEnd)) {
    throw AutomationError::Com(platform::automation::hresult::kMemberNotFound);
  }
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (!monitor_) return Variant();
  if (dispid == ppt::kEventSlideShowBegin) {
    monitor_->OnSlideShowBegin();
  } else if (dispid == ppt::kEventSlideShowNextSlide) {
    monitor_->OnSlideShowNextSlide();
  } else {
    monitor_->OnSlideShowEndFrom(connection_);
  }
  return Variant();
}

void PPTEventsHandler::SetMonitor(PPTEventMonitor* monitor) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  monitor_ = monitor;
}
