#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "libs/plugwatch/Plugwatch.h"
#include "platform/devnotify/DeviceNotifier.h"

namespace {

platform::DeviceEvent UsbDevice(const std::string& serial) {
  return {"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", "/devices/usb1/1-2"},
                  {"PRODUCT", "2bdf/28a/100"}, {"ID_SERIAL_SHORT", serial}}};
}

}  // namespace

// Registrations from several threads while the notification thread dispatches arrivals.
TEST(PlugwatchThreadsTest, RegistrationsDuringDispatch) {
  std::atomic<int> calls{0};
  std::atomic<int> markersSeen{0};
  ASSERT_EQ(Plugwatch::AddDeviceInsertCallBack([&](const std::string&) { ++calls; }), 0);

  std::atomic<bool> stop{false};
  std::thread injector([&] {
    for (int i = 0; !stop; ++i) {
      platform::DeviceNotifier::Inject(UsbDevice("SN" + std::to_string(i)));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::vector<std::thread> registrars;
  for (int t = 0; t < 3; ++t) {
    registrars.emplace_back([&] {
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Plugwatch::AddDeviceInsertCallBack([&](const std::string& path) {
          if (path.find("#marker#") != std::string::npos) ++markersSeen;
        }), 0);
      }
    });
  }
  for (auto& t : registrars) t.join();
  stop = true;
  injector.join();

  // Every later callback sees the final marker.
  platform::DeviceNotifier::Inject(UsbDevice("marker"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (markersSeen < 9 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(markersSeen.load(), 9);
  EXPECT_GT(calls.load(), 0);
}
