#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/automation/fake/FakeDeck.h"
#include "platform/automation/Variant.h"
#include "platform/desktop/DesktopBackend.h"

namespace platform::automation {

class EventConnectionPoint;
class ServerThread;
struct FakeAppState;

// A presentation application that tests drive, registered as "PowerPoint.Application". It runs as
// an out-of-process server would: its objects live on a server thread of their own, its events
// come on a delivery thread, and killing it leaves every reference a client holds stale. While it
// exists it is also the desktop: its slide-show window, the screen size and the mouse click.
// Every operation may be called from any thread.
class FakePresentationApp {
 public:

  // Installed and not running.
  FakePresentationApp();
  ~FakePresentationApp();
  FakePresentationApp(const FakePresentationApp&) = delete;
  FakePresentationApp& operator=(const FakePresentationApp&) = delete;

  void Install();
  void Uninstall();

  // Opens a deck (starting the application when it does not run); it becomes the active one.
  void OpenDeck(const FakeDeck& deck);
  // Ends the running instance as a killed process: its decks are gone, held objects go stale.
  void Kill();
  bool IsRunning() const;
  int StartCount() const { return starts_; }

  // Every call is rejected as "busy" while set.
  void SetBusy(bool busy);
  // The next call of this member (any object) raises a dispatch error with this status code.
  void FailNextCall(int32_t dispid, int32_t scode);
  // The editing window's selection: type 0 nothing, 1 slides, 2 shapes, 3 text, on these slides.
  void Select(int type, std::vector<int> slideIndexes);
  void MarkModified();
  // The user ends the slide show.
  void EndShow();
  // The teacher steps the running show by `delta` slides on the PC (keyboard or mouse); the
  // application fires its slide-change event. A step past either end does nothing.
  void TeacherStep(int delta);
  // The teacher turns the black screen of the running show on or off on the PC; no event fires.
  void TeacherBlackScreen(bool black);
  // The next call into the application hangs for that long before it runs.
  void HangNextCall(std::chrono::milliseconds duration);
  // The next jump to a slide of the running show returns at once and lands that long after,
  // firing the slide-change event then.
  void DelayNextJump(std::chrono::milliseconds delay);

  bool ShowRunning() const;
  int ShowPosition() const;
  int ShowSlideIndex() const;  // the slide on screen, 0 when no show runs
  int ViewState() const;
  float ActiveSlideWidth() const;
  float ActiveSlideHeight() const;
  size_t EventSinkCount() const;
  // Returns once the sinks have taken every application event fired so far.
  void WaitForEvents() const;

  void SetScreenSize(int width, int height);
  // Where the slide-show window lies while a show runs (the whole screen until set).
  void SetShowWindowRect(const RECT& rect);
  RECT ShowWindowRect() const;
  desktop::ScreenSize ScreenSize() const;
  int ForegroundRequests() const { return foregroundRequests_; }
  void LeaveBlackScreenOnClick();
  void CountForegroundRequest() { ++foregroundRequests_; }

 private:
  struct Instance {
    std::shared_ptr<ServerThread> server;
    std::shared_ptr<FakeAppState> state;
    std::shared_ptr<EventConnectionPoint> events;
  };

  Instance Running() const;
  Instance StartIfNeeded();
  DispatchPtr CreateApplication();
  // Runs the action on the running instance's server thread; the fallback when none runs.
  Variant OnServer(const std::function<Variant(FakeAppState&)>& action, Variant fallback) const;

  mutable std::mutex mutex_;
  Instance instance_;
  std::atomic<int> starts_{0};
  std::atomic<int> foregroundRequests_{0};
  std::atomic<int> screenWidth_{1920};
  std::atomic<int> screenHeight_{1080};
  std::atomic<bool> showRectSet_{false};
  std::atomic<int> showLeft_{0};
  std::atomic<int> showTop_{0};
  std::atomic<int> showRight_{0};
  std::atomic<int> showBottom_{0};
  std::shared_ptr<desktop::DesktopBackend> desktop_;
  std::mutex landingsMutex_;
  std::vector<std::thread> landings_;  // delayed jumps; joined by the destructor
};

}  // namespace platform::automation
