#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/winmsg/WindowMessageEndpoint.h"
#include "service/ServiceCrashReport.h"
#include "service/wifi/WiFiControl.h"

namespace {

using platform::WindowMessage;

// The main program's main window, as far as its messages go.
class MainWindow {
 public:
  MainWindow() {
    opened_ = endpoint_.Open("Qt5QWindowIcon", "Corvane", [this](const WindowMessage& message) {
      std::lock_guard<std::mutex> lock(mutex_);
      messages_.push_back(message.message);
      arrived_.notify_all();
    });
  }
  bool opened() const { return opened_; }

  // The messages taken once `count` arrived, or when the bounded wait ran out.
  std::vector<uint32_t> Messages(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return messages_.size() >= count; });
    return messages_;
  }

 private:
  platform::WindowMessageEndpoint endpoint_;
  bool opened_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<uint32_t> messages_;
};

TEST(WiFiControlTest, AStopIsReportedToTheMainWindowOnceAndOnlyForAHotspotOfACommand) {
  MainWindow window;
  ASSERT_TRUE(window.opened());
  WiFiControl::OnWiFiStopped();  // nobody started it: no message
  WiFiControl::SetHotspotStarted();
  WiFiControl::OnWiFiStopped();
  WiFiControl::OnWiFiStopped();  // reported already
  WiFiControl::SetHotspotStarted();
  WiFiControl::OnWiFiStopped();
  EXPECT_EQ(window.Messages(2), (std::vector<uint32_t>{2029, 2029}));
  EXPECT_FALSE(WiFiControl::TakeHotspotStarted());
}

TEST(WiFiControlTest, WithoutAMainWindowTheMarkIsClearedAllTheSame) {
  WiFiControl::SetHotspotStarted();
  WiFiControl::OnWiFiStopped();
  EXPECT_FALSE(WiFiControl::TakeHotspotStarted());
}

TEST(ServiceCrashReportTest, ACrashClearsTheHotspotMarkAndNamesTheProgramWithoutALog) {
  WiFiControl::SetHotspotStarted();
  EXPECT_EQ(std::wstring(ServiceCrashReport::CrashCallback()), L"CorvaneService");
  EXPECT_FALSE(WiFiControl::TakeHotspotStarted());
  EXPECT_EQ(std::wstring(ServiceCrashReport::CrashCallback()), L"CorvaneService");
}

}  // namespace
