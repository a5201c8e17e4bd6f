#include <gtest/gtest.h>

#include "platform/devnotify/DeviceNotifier.h"

using platform::DeviceBroadcast;
using platform::DeviceEvent;
using platform::DeviceNotifier;

namespace {

DeviceEvent UsbDevice(const char* action) {
  return {action, {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", "/devices/usb1/1-2"},
                   {"PRODUCT", "46d/c52b/1201"}}};
}

const char* kUsbPath = R"(\\?\USB#VID_046D&PID_C52B#1-2#{a5dcbf10-6530-11d2-901f-00c04fb951ed})";

}  // namespace

// Runs without udev too: the monitor may be missing or deaf, injected events still arrive.
TEST(DeviceNotifierTest, InjectedEventsArriveAsBroadcastsInOrder) {
  DeviceNotifier notifier;
  ASSERT_TRUE(notifier.Open());

  DeviceNotifier::Inject(UsbDevice("add"));
  DeviceNotifier::Inject(UsbDevice("bind"));  // not a device change Windows reports
  DeviceNotifier::Inject({"add", {{"SUBSYSTEM", "block"}, {"DEVPATH", "/devices/virtual/block/loop0"}}});
  DeviceNotifier::Inject(UsbDevice("remove"));

  DeviceBroadcast b;
  ASSERT_TRUE(notifier.Next(b));
  EXPECT_EQ(b.event, DeviceBroadcast::kDeviceArrival);
  EXPECT_EQ(b.deviceType, DeviceBroadcast::kDevTypeDeviceInterface);
  EXPECT_EQ(b.interfacePath, kUsbPath);

  ASSERT_TRUE(notifier.Next(b));
  EXPECT_EQ(b.event, DeviceBroadcast::kDeviceArrival);
  EXPECT_EQ(b.deviceType, DeviceBroadcast::kDevTypeDevNode);
  EXPECT_EQ(b.interfacePath, "");

  ASSERT_TRUE(notifier.Next(b));
  EXPECT_EQ(b.event, DeviceBroadcast::kDeviceRemoveComplete);
  EXPECT_EQ(b.deviceType, DeviceBroadcast::kDevTypeDeviceInterface);
  EXPECT_EQ(b.interfacePath, kUsbPath);
}

TEST(DeviceNotifierTest, ClosedNotifierNoLongerReceives) {
  DeviceNotifier kept;
  ASSERT_TRUE(kept.Open());
  {
    DeviceNotifier closed;
    ASSERT_TRUE(closed.Open());
  }
  DeviceNotifier::Inject(UsbDevice("add"));
  DeviceBroadcast b;
  ASSERT_TRUE(kept.Next(b));
  EXPECT_EQ(b.interfacePath, kUsbPath);
}
