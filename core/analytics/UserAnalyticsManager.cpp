#include "core/analytics/UserAnalyticsManager.h"

#include <exception>
#include <system_error>
#include <thread>

#include "core/analytics/AnalyticsEventNames.h"
#include "core/analytics/UserAnalytics.h"
#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"

namespace {

constexpr unsigned kThreshold = 1;  // every record is posted at once

}  // namespace

void UserAnalyticsManager::Init() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++initsRunning_;
  }
  try {
    std::thread([this] { InitThread(); }).detach();
  } catch (const std::system_error& error) {
    CLOG(ERROR) << "cannot start analytics: " << error.what();
    std::lock_guard<std::mutex> lock(mutex_);
    --initsRunning_;
    initState_ = InitState::kFailed;
    changed_.notify_all();
  }
}

void UserAnalyticsManager::InitThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (initState_ == InitState::kDone) {
      --initsRunning_;
      changed_.notify_all();
      return;
    }
  }
  InitState outcome = InitState::kDone;
  try {
    UserAnalytics::Init(CommonUtils::GetAppKey(), CommonUtils::GetAppVersion(), kThreshold);
  } catch (const std::exception& error) {
    // Events waiting for the client are woken to drop themselves.
    CLOG(ERROR) << "analytics initialisation failed: " << error.what();
    outcome = InitState::kFailed;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  initState_ = outcome;
  --initsRunning_;
  changed_.notify_all();
}

void UserAnalyticsManager::UnInit() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A client still starting would start after the shut-down and outlive it: it is waited for too.
    if (!changed_.wait_for(lock, kUnInitWait, [this] { return eventsInFlight_ == 0 && initsRunning_ == 0; })) {
      CLOG(WARNING) << eventsInFlight_ << " analytics events still in flight, " << initsRunning_
                    << " client starts still running at shut-down";
    }
  }
  UserAnalytics::UnInit();
  // A later Init starts the client again, with its launch record.
  std::lock_guard<std::mutex> lock(mutex_);
  initState_ = InitState::kPending;
}

void UserAnalyticsManager::SendEvent(const std::string& eventName) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++eventsInFlight_;
  }
  try {
    std::thread([this, eventName] { ReportEvent(eventName); }).detach();
  } catch (const std::system_error& error) {
    CLOG(WARNING) << "cannot send " << eventName << ": " << error.what();
    std::lock_guard<std::mutex> lock(mutex_);
    --eventsInFlight_;
    changed_.notify_all();
  }
}

void UserAnalyticsManager::SendStartupChannel(const std::string& channel, bool firstStart) {
  SendEvent(AnalyticsEventNames::kStartupChannel + channel);
  if (firstStart) {
    SendEvent(AnalyticsEventNames::kStartupChannelFirst + channel);
  }
}

void UserAnalyticsManager::ReportEvent(const std::string& eventName) {
  bool ready = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    ready = changed_.wait_for(lock, kInitWait, [this] { return initState_ != InitState::kPending; }) &&
            initState_ == InitState::kDone;
  }
  if (ready) {
    UserAnalytics::Accumulate(eventName, "");
  } else {
    CLOG(WARNING) << "analytics is not ready; dropped " << eventName;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  --eventsInFlight_;
  changed_.notify_all();
}
