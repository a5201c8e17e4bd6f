// The player hears the phone go and runs only the call it was handed, with no recordings handler
// behind it.
#include <gtest/gtest.h>

#include <atomic>

#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "core/notify/Singleton.h"
#include "media/ZLVideoDisplay.h"

namespace {

TEST(ZLVideoDisplayPhoneGoneTest, OnlyTheDisconnectionRunsTheCallHandedIn) {
  ZLVideoDisplay* display = Singleton<ZLVideoDisplay>::Instance();
  NotificationCenter* notices = NotificationCenter::Instance();
  notices->PostNotification(kClientDisconnectedNotification, nullptr);  // nothing handed in yet

  std::atomic<int> stops{0};
  display->SetPhoneGoneCallback([&stops] { ++stops; });
  notices->PostNotification(kClientConnectedNotification, nullptr);
  EXPECT_EQ(stops, 0);
  notices->PostNotification(kClientDisconnectedNotification, nullptr);
  EXPECT_EQ(stops, 1);

  display->SetPhoneGoneCallback(nullptr);
  notices->PostNotification(kClientDisconnectedNotification, nullptr);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(display->IsRunning());
}

}  // namespace
