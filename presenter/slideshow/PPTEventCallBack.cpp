#include "presenter/slideshow/PPTEventCallBack.h"

#include <json/json.h>

#include <chrono>
#include <vector>

#include "libs/slidara/Slidara.h"
#include "platform/log/Log.h"
#include "presenter/slideshow/SlideShowEventOwner.h"

namespace {

constexpr int kPresentationBusy = -2147188160;  // 0x80048240, what PowerPoint reports for -3 here
constexpr long kNoticePauseMs = 1000;
constexpr long kWatchIntervalMs = 1000;

// A direct library call with the worker's retry rule: -3 tried again up to 10 times, 500 ms apart.
template <class Call>
int WithRetry(Call call) {
  int result = call();
  for (int retry = 0; result == -3 && retry < 10; ++retry) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    result = call();
  }
  return result;
}

}  // namespace

PPTEventCallBack::PPTEventCallBack(SlideShowEventOwner* owner, SlidaraContext* context)
    : owner_(owner), context_(context) {
  eventThread_ = std::thread([this] { EventThread(); });
  watcherThread_ = std::thread([this] { WatcherThread(); });
  CLOG(INFO) << "slide-show event threads started";
}

PPTEventCallBack::~PPTEventCallBack() {
  stopEventThread_ = true;
  changed_ = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slideEvent_ = true;
    stopEvent_ = true;
  }
  signalled_.notify_all();
  eventThread_.join();
  watcherThread_.join();
  CLOG(INFO) << "slide-show event threads ended";
}

void PPTEventCallBack::OnSlideShowBegin() {
  CLOG(INFO) << "slide show began";
  openingFrom_ = changeCount_.load();
}

void PPTEventCallBack::OnSlideShowNextSlide() {
  ++changeCount_;
  changed_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slideEvent_ = true;
  }
  signalled_.notify_all();
}

void PPTEventCallBack::OnSlideShowEnd() {
  CLOG(INFO) << "slide show ended";
  owner_->StopThumbnails();
  owner_->EndScreenAnnotation();
  SendSlideShowEvent(7, 1, "", 1, 0, 0);
}

bool PPTEventCallBack::WaitSlideEvent() {
  std::unique_lock<std::mutex> lock(mutex_);
  signalled_.wait(lock, [this] { return slideEvent_; });
  return stopEventThread_;
}

bool PPTEventCallBack::WaitStop(long timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return signalled_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return stopEvent_; });
}

void PPTEventCallBack::EventThread() {
  while (!stopEventThread_) {
    if (WaitSlideEvent()) break;
    // Taken before the handling: a change that comes while it runs is handled after the pause.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slideEvent_ = false;
    }
    HandleChange();
    // Changes during the pause are reported together after it, with the slide reached last.
    if (WaitStop(kNoticePauseMs)) break;
  }
}

void PPTEventCallBack::HandleChange() {
  // The phone hears of its own moves from their answers. A change of the teacher's that came in
  // the same pause is one more than the phone asked for: the slide reached last is reported.
  const long changes = changeCount_;
  const long arrived = changes - handledCount_;
  handledCount_ = changes;
  const int asked = owner_->TakeChangesAskedByPhone();
  if (asked > 0 && arrived <= asked) {
    CLOG(INFO) << "slide change asked for by the phone, not reported";
    return;
  }
  if (IsOpeningChange()) {
    CLOG(INFO) << "opening slide of the show, not reported";
    return;
  }
  // Cleared before the show is read, so that a change coming meanwhile stays to be reported.
  if (!changed_.exchange(false)) return;
  SlidaraContext* context = context_;
  int status = WithRetry([context] { return GetSlideShowingStatus(context); });
  if (status != 1) {
    changed_ = true;  // reported with the next change while a show runs
    return;
  }
  int index = WithRetry([context] { return GetCurrentSlideIndex(context); });
  int count = WithRetry([context] { return ::GetSlideCount(context); });
  SendSlideShowEvent(5, 1, "", index, index < 0 ? index : 0, count);
  owner_->SetAnnotationPage(index);
}

bool PPTEventCallBack::IsOpeningChange() {
  long from = openingFrom_;
  if (from < 0) return false;
  long since = changeCount_ - from;
  if (since == 0) return false;  // a change from before the begin; the opening one is still to come
  // A show that began again meanwhile keeps its own mark.
  return openingFrom_.compare_exchange_strong(from, -1) && since == 1;
}

void PPTEventCallBack::SendSlideShowEvent(int status, int playAction, const std::string& fuid, int currentPage,
                                          int code, int totalPage) {
  auto name = std::make_shared<std::vector<char>>(1040, '\0');
  int result = owner_->MSOWaitExecute(
      [context = context_, name] {
        return GetFileName(context, name->data(), static_cast<int>(name->size()));
      },
      true);
  Json::Value notice;
  notice["act"] = 4;
  notice["cmd"] = 20;
  notice["status"] = status;
  notice["fuid"] = fuid;
  notice["filename"] = result >= 0 ? std::string(name->data(), strnlen(name->data(), name->size())) : "";
  notice["totalPage"] = totalPage;
  notice["currentPage"] = currentPage;
  notice["errorCode"] = code == -3 ? kPresentationBusy : code;
  notice["errorcode1"] = code;
  notice["playAction"] = playAction;
  notice["seq"] = 65535;
  CLOG(INFO) << "slide-show notice status " << status << " slide " << currentPage << " of " << totalPage;
  owner_->SendToPhone(notice);
}

void PPTEventCallBack::WatcherThread() {
  for (;;) {
    if (WaitStop(kWatchIntervalMs)) return;
    bool black = false;
    if (owner_->BlackScreenChanged(black)) {
      Json::Value notice;
      notice["act"] = 4;
      notice["cmd"] = 30;
      notice["status"] = black ? 0 : 1;
      CLOG(INFO) << "black screen " << (black ? "on" : "off");
      owner_->SendToPhone(notice);
    }
  }
}
