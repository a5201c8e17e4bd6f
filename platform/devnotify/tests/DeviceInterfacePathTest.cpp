#include <gtest/gtest.h>

#include "platform/devnotify/DeviceInterfacePath.h"

using platform::DeviceEvent;
using platform::DeviceInterfacePath;

namespace {

struct PathCase {
  const char* name;
  DeviceEvent event;
  const char* expected;  // "" when the device has no device interface
};

const char* kHub = "/devices/pci0000:00/0000:00:14.0/usb1";

}  // namespace

TEST(DeviceInterfacePathTest, BuildsWindowsInterfacePaths) {
  const std::string hub = kHub;
  const PathCase cases[] = {
      {"usb device with serial",
       {"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", hub + "/1-2"},
                {"PRODUCT", "46d/c52b/1201"}, {"ID_SERIAL_SHORT", "4C530001230713115034"}}},
       R"(\\?\USB#VID_046D&PID_C52B#4C530001230713115034#{a5dcbf10-6530-11d2-901f-00c04fb951ed})"},
      {"usb device without serial uses its port",
       {"remove", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", hub + "/1-2/1-2.4"},
                   {"PRODUCT", "1a86/e010/100"}}},
       R"(\\?\USB#VID_1A86&PID_E010#1-2.4#{a5dcbf10-6530-11d2-901f-00c04fb951ed})"},
      {"serial with separators is made plain",
       {"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", hub + "/1-3"},
                {"PRODUCT", "abcd/1/0"}, {"ID_SERIAL_SHORT", "A#B\\C&D E"}}},
       R"(\\?\USB#VID_ABCD&PID_0001#A_B_C_D_E#{a5dcbf10-6530-11d2-901f-00c04fb951ed})"},
      {"camera control interface",
       {"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_interface"}, {"DEVPATH", hub + "/1-4/1-4:1.0"},
                {"PRODUCT", "46d/825/10"}, {"INTERFACE", "14/1/0"}}},
       R"(\\?\USB#VID_046D&PID_0825&MI_00#1-4_1.0#{65e8773d-8f56-11d0-a3b9-00a0c9223196})"},
      {"camera streaming interface has none",
       {"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_interface"}, {"DEVPATH", hub + "/1-4/1-4:1.1"},
                {"PRODUCT", "46d/825/10"}, {"INTERFACE", "14/2/0"}}},
       ""},
      {"mass storage interface has none",
       {"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_interface"}, {"DEVPATH", hub + "/1-5/1-5:1.0"},
                {"PRODUCT", "781/5567/100"}, {"INTERFACE", "8/6/80"}}},
       ""},
      {"usb hid device",
       {"add", {{"SUBSYSTEM", "hid"}, {"DEVPATH", hub + "/1-2/1-2:1.1/0003:046D:C52B.0007"},
                {"HID_ID", "0003:0000046D:0000C52B"}, {"HID_PHYS", "usb-0000:00:14.0-2/input1"}}},
       R"(\\?\HID#VID_046D&PID_C52B&MI_01#0003_046D_C52B.0007#{4d1e55b2-f16f-11cf-88cb-001111000030})"},
      {"hid device without interface number",
       {"remove", {{"SUBSYSTEM", "hid"}, {"DEVPATH", hub + "/1-6/1-6:1.0/0003:0483:5750.0002"},
                   {"HID_ID", "0003:00000483:00005750"}}},
       R"(\\?\HID#VID_0483&PID_5750#0003_0483_5750.0002#{4d1e55b2-f16f-11cf-88cb-001111000030})"},
      {"bluetooth hid device has none",
       {"add", {{"SUBSYSTEM", "hid"}, {"DEVPATH", "/devices/virtual/misc/uhid/0005:046D:B01A.0003"},
                {"HID_ID", "0005:0000046D:0000B01A"}}},
       ""},
      {"other subsystem has none",
       {"add", {{"SUBSYSTEM", "block"}, {"DEVTYPE", "disk"}, {"DEVPATH", "/devices/virtual/block/loop0"}}},
       ""},
      {"product id out of range",
       {"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", hub + "/1-2"},
                {"PRODUCT", "46d/1c52b/1201"}}},
       ""},
      {"malformed product",
       {"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", hub + "/1-2"}, {"PRODUCT", "46d"}}},
       ""},
      {"no product",
       {"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", hub + "/1-2"}}},
       ""},
      {"no device path",
       {"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"PRODUCT", "46d/c52b/1201"}}},
       ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceInterfacePath::FromEvent(c.event), c.expected) << c.name;
  }
}

TEST(DeviceInterfacePathTest, VendorAndProductSitWhereWindowsCallersReadThem) {
  const DeviceEvent events[] = {
      {"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", "/devices/usb1/1-1"},
               {"PRODUCT", "2bdf/28a/1"}}},
      {"add", {{"SUBSYSTEM", "hid"}, {"DEVPATH", "/devices/usb1/1-1/1-1:1.2/0003:2BDF:028A.0001"},
               {"HID_ID", "0003:00002BDF:0000028A"}, {"HID_PHYS", "usb-0000:00:14.0-1/input2"}}},
  };
  for (const auto& event : events) {
    const std::string path = DeviceInterfacePath::FromEvent(event);
    ASSERT_GE(path.size(), 25u) << path;
    EXPECT_EQ(path.substr(12, 4), "2BDF") << path;
    EXPECT_EQ(path.substr(21, 4), "028A") << path;
  }
}

TEST(DeviceInterfacePathTest, LongSerialIsBounded) {
  const DeviceEvent event{"add", {{"SUBSYSTEM", "usb"}, {"DEVTYPE", "usb_device"}, {"DEVPATH", "/devices/usb1/1-1"},
                                  {"PRODUCT", "1/2/3"}, {"ID_SERIAL_SHORT", std::string(5000, 'S')}}};
  const std::string path = DeviceInterfacePath::FromEvent(event);
  EXPECT_LT(path.size(), 200u);
  EXPECT_NE(path.find("#SSSS"), std::string::npos);
}
