#include "libs/slidara/PPTEventMonitor.h"

#include <algorithm>
#include <vector>

#include "libs/slidara/PPTEventsHandler.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "platform/text/TextCodec.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/ConnectionPointContainer.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/HResult.h"
#include "platform/log/Log.h"

using platform::automation::AutomationError;
using platform::automation::ClassRegistry;
using platform::automation::ConnectionPoint;
using platform::automation::ConnectionPointContainer;
using platform::automation::DispatchDriver;
using platform::automation::DispatchPtr;

namespace {

constexpr size_t kMaxMessageUnits = 256;

// Shared by all monitors; see the lock order in the class comment of the exports.
std::recursive_mutex& BindingLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::mutex& StartLock() {
  static std::mutex lock;
  return lock;
}

std::mutex& StopLock() {
  static std::mutex lock;
  return lock;
}

std::mutex& ResetLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

PPTEventMonitor::PPTEventMonitor() = default;

PPTEventMonitor::~PPTEventMonitor() {
  StopPPTEventMonitor();
  std::vector<std::shared_ptr<PPTEventsHandler>> sinks;
  {
    std::lock_guard<std::mutex> lock(applicationMutex_);
    application_.reset();
    sink_.reset();
    for (const auto& weak : sinks_) {
      if (auto sink = weak.lock()) sinks.push_back(std::move(sink));
    }
    sinks_.clear();
  }
  // Waits for an event that is being forwarded to this monitor right now.
  for (const auto& sink : sinks) sink->SetMonitor(nullptr);
  std::lock_guard<std::mutex> lock(callbacksMutex_);
  callbacks_.clear();
}

DispatchPtr PPTEventMonitor::GetApplication(bool startEvents) {
  std::lock_guard<std::recursive_mutex> binding(BindingLock());
  DispatchPtr application;
  {
    std::lock_guard<std::mutex> lock(applicationMutex_);
    application = application_;
  }
  if (!application && ClassRegistry::Instance().IsRegistered(ppt::kProgId)) {
    try {
      application = ClassRegistry::Instance().CreateObject(ppt::kProgId);
    } catch (const AutomationError& error) {
      CLOG(WARNING) << "create application failed: " << error.code();
    }
    std::lock_guard<std::mutex> lock(applicationMutex_);
    application_ = application;
  }
  if (startEvents && !advised_) StartPPTEventMonitor();
  return application;
}

void PPTEventMonitor::ResetApplication() {
  std::lock_guard<std::mutex> reset(ResetLock());
  CLOG(INFO) << "start ResetApplication";
  StopPPTEventMonitor();
  DispatchPtr released;
  {
    std::lock_guard<std::mutex> lock(applicationMutex_);
    released = std::move(application_);
    application_.reset();
  }
  CLOG(INFO) << "end ResetApplication";
}

int PPTEventMonitor::GetSlideShowStatus() {
  int status = slideShowStatus_;
  if (status != 0) return status;
  DispatchPtr application = GetApplication(true);
  // No presentation program: nothing that could turn a later try into a show.
  if (!application) return -2;
  DispatchDriver app(application);
  if (app.GetObject(ppt::kAppPresentations).GetInt(ppt::kCount) == 0) {
    CLOG(INFO) << "presentations count is zero, then return unopen code!!";
    return -2;
  }
  return app.GetObject(ppt::kAppSlideShowWindows).GetInt(ppt::kCount) > 0 ? 1 : 2;
}

int PPTEventMonitor::HandleCException(const AutomationError& error) {
  switch (error.kind()) {
    case AutomationError::Kind::kDispatch:
      CLOG(WARNING) << "OLE Dispatch Error:" << error.code() << " "
                    << platform::TextCodec::Utf16ToUtf8(error.description().substr(0, kMaxMessageUnits));
      return error.code();
    case AutomationError::Kind::kCom:
      CLOG(WARNING) << "OLE Error:" << error.code() << " "
                    << platform::automation::hresult::Message(error.code()).substr(0, kMaxMessageUnits);
      return error.code();
    case AutomationError::Kind::kStale:
      break;
  }
  ResetApplication();
  return 0;
}

void PPTEventMonitor::AddCallback(const std::weak_ptr<AbstractPPTCallbackInterface>& callback) {
  std::lock_guard<std::mutex> lock(callbacksMutex_);
  callbacks_.insert(callback);
}

void PPTEventMonitor::RemoveCallback(const std::weak_ptr<AbstractPPTCallbackInterface>& callback) {
  std::lock_guard<std::mutex> lock(callbacksMutex_);
  callbacks_.erase(callback);
}

int PPTEventMonitor::StartPPTEventMonitor() {
  std::lock_guard<std::mutex> start(StartLock());
  // Each connection gets a sink of its own, numbered: the application's events reach the sinks
  // connected when it fired them, so an end fired before a reset can arrive after the next show
  // started, and must then be told from that show's own. Attached before it is stored: the sink's
  // lock is never taken under the application lock.
  auto sink = std::make_shared<PPTEventsHandler>(++connections_);
  sink->SetMonitor(this);
  DispatchPtr application = GetApplication(false);
  std::lock_guard<std::mutex> lock(applicationMutex_);
  sink_ = sink;
  sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [](const auto& weak) { return weak.expired(); }),
               sinks_.end());
  sinks_.push_back(sink);
  if (!application) return -1;
  std::shared_ptr<ConnectionPointContainer> container;
  if (application->QueryConnectionPointContainer(&container) < 0 || !container) return 4;
  std::shared_ptr<ConnectionPoint> point;
  if (container->FindConnectionPoint(ppt::kApplicationEventsIid, &point) < 0 || !point) return 5;
  m_pConnectionPoint = point;
  uint32_t cookie = 0;
  if (point->Advise(sink, &cookie) >= 0) {
    sink->set_cookie(cookie);
    advised_ = true;
  }
  return 0;
}

void PPTEventMonitor::StopPPTEventMonitor() {
  std::lock_guard<std::mutex> stop(StopLock());
  CLOG(INFO) << "start StopPPTEventMonitor!!";
  std::shared_ptr<ConnectionPoint> point;
  std::shared_ptr<PPTEventsHandler> sink;
  {
    std::lock_guard<std::mutex> lock(applicationMutex_);
    point = std::move(m_pConnectionPoint);
    m_pConnectionPoint.reset();
    sink = sink_;
  }
  if (point) {
    CLOG(INFO) << "m_pConnectionPoint : " << point.get() << " this : " << this;
    if (sink) point->Unadvise(sink->cookie());
    point.reset();
    CLOG(INFO) << "set m_pConnectionPoint empty!!";
  }
  advised_ = false;
  slideShowStatus_ = 0;
  CLOG(INFO) << "end StopPPTEventMonitor";
}

void PPTEventMonitor::NotifyCallbacks(void (AbstractPPTCallbackInterface::*event)()) {
  std::vector<std::weak_ptr<AbstractPPTCallbackInterface>> snapshot;
  {
    std::lock_guard<std::mutex> lock(callbacksMutex_);
    snapshot.assign(callbacks_.begin(), callbacks_.end());
  }
  for (const auto& weak : snapshot) {
    if (auto callback = weak.lock()) ((*callback).*event)();
  }
}

void PPTEventMonitor::OnSlideShowBegin() {
  slideShowStatus_ = 1;
  NotifyCallbacks(&AbstractPPTCallbackInterface::OnSlideShowBegin);
}

void PPTEventMonitor::OnSlideShowNextSlide() {
  slideShowStatus_ = 1;
  NotifyCallbacks(&AbstractPPTCallbackInterface::OnSlideShowNextSlide);
}

void PPTEventMonitor::NoteShowStart() {
  std::lock_guard<std::mutex> lock(applicationMutex_);
  if (sink_ && advised_) showStartConnection_ = sink_->connection();
}

void PPTEventMonitor::OnSlideShowEndFrom(uint64_t connection) {
  if (connection < showStartConnection_) {
    CLOG(INFO) << "the end of a show before the one started since came late; passed over";
    return;
  }
  OnSlideShowEnd();
}

void PPTEventMonitor::OnSlideShowEnd() {
  slideShowStatus_ = 2;
  NotifyCallbacks(&AbstractPPTCallbackInterface::OnSlideShowEnd);
  ResetApplication();
}
