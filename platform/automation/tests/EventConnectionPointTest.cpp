#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/EventConnectionPoint.h"
#include "platform/automation/HResult.h"

namespace platform::automation {
namespace {

constexpr char kIid[] = "{914934C2-5A91-11CF-8700-00AA0060263B}";

class Sink : public Dispatch {
 public:
  Variant Invoke(int32_t dispid, InvokeKind, const std::vector<Variant>&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(dispid);
    thread_ = std::this_thread::get_id();
    changed_.notify_all();
    return Variant();
  }
  std::vector<int32_t> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return events_.size() >= count; });
    return events_;
  }
  std::thread::id thread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return thread_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int32_t> events_;
  std::thread::id thread_;
};

TEST(EventConnectionPointTest, EventsReachTheSinksAdvisedWhenTheyFiredOnTheirOwnThread) {
  auto events = std::make_shared<EventConnectionPoint>(kIid);
  std::shared_ptr<ConnectionPoint> point;
  ASSERT_EQ(events->FindConnectionPoint(kIid, &point), hresult::kOk);
  auto early = std::make_shared<Sink>();
  auto late = std::make_shared<Sink>();
  uint32_t earlyCookie = 0;
  ASSERT_EQ(point->Advise(early, &earlyCookie), hresult::kOk);
  events->Fire(2011);
  uint32_t lateCookie = 0;
  ASSERT_EQ(point->Advise(late, &lateCookie), hresult::kOk);
  EXPECT_NE(earlyCookie, lateCookie);
  events->Fire(2013);
  EXPECT_EQ(early->WaitFor(2), (std::vector<int32_t>{2011, 2013}));
  EXPECT_EQ(late->WaitFor(1), (std::vector<int32_t>{2013}));
  EXPECT_NE(early->thread(), std::this_thread::get_id());

  ASSERT_EQ(point->Unadvise(earlyCookie), hresult::kOk);
  EXPECT_EQ(point->Unadvise(earlyCookie), hresult::kNoConnection);
  events->Fire(2014);
  EXPECT_EQ(late->WaitFor(2), (std::vector<int32_t>{2013, 2014}));
  EXPECT_EQ(early->WaitFor(2).size(), 2u);
}

TEST(EventConnectionPointTest, OnlyItsOwnInterfaceIsFoundAndAStoppedPointRefusesAll) {
  auto events = std::make_shared<EventConnectionPoint>(kIid);
  std::shared_ptr<ConnectionPoint> point;
  EXPECT_EQ(events->FindConnectionPoint("{00000000-0000-0000-0000-000000000000}", &point), hresult::kNoConnection);
  EXPECT_EQ(point, nullptr);
  ASSERT_EQ(events->FindConnectionPoint(kIid, &point), hresult::kOk);
  uint32_t cookie = 0;
  ASSERT_EQ(point->Advise(std::make_shared<Sink>(), &cookie), hresult::kOk);
  events->Stop();
  EXPECT_EQ(events->SinkCount(), 0u);
  EXPECT_EQ(point->Unadvise(cookie), hresult::kDisconnected);
  EXPECT_EQ(point->Advise(std::make_shared<Sink>(), &cookie), hresult::kDisconnected);
  EXPECT_EQ(events->FindConnectionPoint(kIid, &point), hresult::kDisconnected);
}

}  // namespace
}  // namespace platform::automation
