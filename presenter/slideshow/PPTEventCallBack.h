#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "libs/slidara/AbstractPPTCallbackInterface.h"

class SlideShowEventOwner;
struct SlidaraContext;

// Turns the presentation program's slide-show events into notices to the phone: slide changes
// made on the PC (status 5, at most one a second, with the slide reached last), the end of the
// show (status 7), and, through a watcher that looks once a second, the black screen switched on
// or off (cmd 30). Made by the processor when it registers for the events, with the library
// context to read the show through and itself as the owner; its destruction stops both threads. The slots may be called from any thread and only set flags, wake the event thread
// or send one notice. The change that shows a new show's opening slide is not reported; a later
// change that reaches the event thread together with it is, and so is one that comes while an
// earlier one is being handled.
class PPTEventCallBack : public AbstractPPTCallbackInterface {
 public:
  PPTEventCallBack(SlideShowEventOwner* owner, SlidaraContext* context);
  ~PPTEventCallBack() override;
  PPTEventCallBack(const PPTEventCallBack&) = delete;
  PPTEventCallBack& operator=(const PPTEventCallBack&) = delete;

  void OnReservedHook() override {}
  void OnSlideShowBegin() override;
  void OnSlideShowNextSlide() override;
  void OnSlideShowEnd() override;

  // A status-5 or status-7 notice to the logged-in phone.
  void SendSlideShowEvent(int status, int playAction, const std::string& fuid, int currentPage, int code,
                          int totalPage);

 private:
  void EventThread();
  void WatcherThread();
  void HandleChange();
  // True when the changes since the last show begin are only its opening slide's own.
  bool IsOpeningChange();
  // Waits for the event (or the stop event) up to `timeoutMs` (-1: no limit); true when the stop
  // event is signalled.
  bool WaitSlideEvent();
  bool WaitStop(long timeoutMs);

  SlideShowEventOwner* owner_;
  SlidaraContext* context_;
  std::mutex mutex_;
  std::condition_variable signalled_;
  bool slideEvent_ = false;  // manual reset
  bool stopEvent_ = false;
  std::atomic<bool> changed_{false};
  // Slide-change events so far; the count at the last show begin, while its opening slide's own
  // change is still to be swallowed (-1 when none is).
  std::atomic<long> changeCount_{0};
  std::atomic<long> openingFrom_{-1};
  long handledCount_ = 0;  // the count the event thread last handled; its own
  std::atomic<bool> stopEventThread_{false};
  std::thread eventThread_;
  std::thread watcherThread_;
};
