#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "libs/slidara/Slidara.h"
#include "platform/automation/fake/FakePresentationApp.h"

namespace {

class Counter : public AbstractPPTCallbackInterface {
 public:
  void OnReservedHook() override {}
  void OnSlideShowBegin() override { ++events; }
  void OnSlideShowNextSlide() override { ++events; }
  void OnSlideShowEnd() override { ++events; }
  std::atomic<int> events{0};
};

// Events walk the callbacks and reset the binding on their own thread while exports step and
// end shows and other threads register and drop callbacks.
TEST(SlidaraEventThreadsTest, EventsRegistrationsAndExportsRunTogether) {
  platform::automation::FakePresentationApp app;
  platform::automation::FakeDeck deck;
  deck.slideCount = 6;
  deck.endingSlide = 6;
  app.OpenDeck(deck);
  InitializeOle(1);
  SlidaraContext* context = CreateContext();
  auto steady = std::make_shared<Counter>();
  ASSERT_EQ(RegisterCallback(context, steady), 0);

  std::atomic<bool> done{false};
  std::thread registrar([&] {
    while (!done) {
      auto passing = std::make_shared<Counter>();
      RegisterCallback(context, passing);
      std::this_thread::yield();
      if (passing.use_count() % 2 == 0) UnRegisterCallback(context, passing);
    }
  });
  std::thread user([&] {
    while (!done) {
      app.EndShow();
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 40; ++round) {
    StartSlideShow(context, 1 + round % 6);
    NextSlide(context);
    GetSlideShowingStatus(context);
    if (round % 3 == 0) StopSlideShow(context);
  }
  done = true;
  registrar.join();
  user.join();
  DestoryContext(context);
  UnintializeOle();
  EXPECT_GT(steady->events.load(), 0);
}

}  // namespace

// glog works out the time zone on every thread that logs; libc guards that with a lock the
// sanitizer cannot see.
extern "C" const char* __tsan_default_suppressions() { return "race:tzset_internal\n"; }
