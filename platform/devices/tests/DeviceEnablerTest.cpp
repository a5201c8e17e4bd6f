#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/devices/DeviceEnabler.h"
#include "platform/devices/DeviceTable.h"
#include "tests/support/TestRoot.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A sysfs look-alike with a USB device that is not authorized, one that works, an interface, a
// PCI function without a driver and one with a driver.
class DeviceEnablerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = corvane::test::TestRoot() + "/sys";
    run_ = corvane::test::TestRoot() + "/run-udev";
    fs::create_directories(run_);
    AddUsb("1-1", "0bda", "b812", "0210", "0", false);
    AddUsb("1-2", "046d", "c52b", "1211", "1", true);
    fs::create_directories(usb() / "1-2:1.0");
    AddPci("0000:00:14.3", "0x8086", "0x2723", "0x8086", "0x0084", "0x1a", false);
    AddPci("0000:00:02.0", "0x8086", "0x9a49", "0x17aa", "0x22d8", "0x01", true);
    Write(fs::path(root_) / "bus/usb/drivers_probe", "");
    Write(fs::path(root_) / "bus/pci/drivers_probe", "");
    Write(fs::path(root_) / "bus/pci/rescan", "");
  }

  fs::path usb() const { return fs::path(root_) / "bus/usb/devices"; }
  fs::path pci() const { return fs::path(root_) / "bus/pci/devices"; }

  void AddUsb(const std::string& name, const std::string& vendor, const std::string& product, const std::string& rev,
              const std::string& authorized, bool driver) {
    const fs::path device = usb() / name;
    Write(device / "idVendor", vendor + "\n");
    Write(device / "idProduct", product + "\n");
    Write(device / "bcdDevice", rev + "\n");
    Write(device / "authorized", authorized + "\n");
    if (driver) {
      fs::create_directories(device / "driver");
    }
  }
  void AddPci(const std::string& name, const std::string& vendor, const std::string& device,
              const std::string& subVendor, const std::string& subDevice, const std::string& rev, bool driver) {
    const fs::path node = pci() / name;
    Write(node / "vendor", vendor + "\n");
    Write(node / "device", device + "\n");
    Write(node / "subsystem_vendor", subVendor + "\n");
    Write(node / "subsystem_device", subDevice + "\n");
    Write(node / "revision", rev + "\n");
    if (driver) {
      fs::create_directories(node / "driver");
    }
  }

  platform::DeviceEnabler Enabler(std::chrono::milliseconds settle = std::chrono::milliseconds(2000)) {
    return platform::DeviceEnabler(root_, run_, settle);
  }

  std::string root_;
  std::string run_;
};

TEST_F(DeviceEnablerTest, EnablingAuthorizesAndProbesOnlyMatchingDevicesThatNeedIt) {
  const struct {
    const char* id;
    int matched;
    const char* authorized11;
    const char* usbProbe;
    const char* pciProbe;
  } cases[] = {
      {"usb\\vid_0bda&pid_b812", 1, "1", "1-1", ""},
      {"USB\\VID_046D", 1, "0\n", "", ""},
      {"PCI\\VEN_8086&DEV_2723", 1, "0\n", "", "0000:00:14.3"},
      {"PCI\\VEN_8086&DEV_9A49", 1, "0\n", "", ""},
      {"VID_FFFF", 0, "0\n", "", ""},
      // Pieces of ids take no device, however many ids they occur in.
      {"&", 0, "0\n", "", ""},
      {"VID_0BDA&PID_B812", 0, "0\n", "", ""},
      {"PCI\\VEN_8086&DEV_27", 0, "0\n", "", ""},
  };
  for (const auto& c : cases) {
    Write(usb() / "1-1/authorized", "0\n");
    Write(fs::path(root_) / "bus/usb/drivers_probe", "");
    Write(fs::path(root_) / "bus/pci/drivers_probe", "");
    EXPECT_EQ(Enabler().Enable(c.id), c.matched) << c.id;
    EXPECT_EQ(Read(usb() / "1-1/authorized"), c.authorized11) << c.id;
    EXPECT_EQ(Read(fs::path(root_) / "bus/usb/drivers_probe"), c.usbProbe) << c.id;
    EXPECT_EQ(Read(fs::path(root_) / "bus/pci/drivers_probe"), c.pciProbe) << c.id;
    EXPECT_EQ(Read(usb() / "1-2/authorized"), "1\n") << c.id;
  }
}

TEST_F(DeviceEnablerTest, AWriteTheKernelRefusesFailsTheEnable) {
  fs::remove(fs::path(root_) / "bus/pci/drivers_probe");
  fs::create_directories(fs::path(root_) / "bus/pci/drivers_probe");
  EXPECT_EQ(Enabler().Enable("PCI\\VEN_8086&DEV_2723"), -1);
}

TEST_F(DeviceEnablerTest, UpdateRescansAndWaitsBoundedForUdev) {
  EXPECT_TRUE(Enabler().Update());
  EXPECT_EQ(Read(fs::path(root_) / "bus/pci/rescan"), "1");
  Write(fs::path(run_) / "queue", "");  // udev never settles
  EXPECT_FALSE(Enabler(std::chrono::milliseconds(0)).Update());
  fs::remove_all(fs::path(root_) / "bus/pci");
  fs::create_directories(fs::path(root_) / "bus/pci/rescan");
  EXPECT_FALSE(Enabler().Update());
}

TEST(DeviceToolProgramTest, AnUnknownCommandLineIsRefused) {
  const std::string tool = std::string(CORVANE_BINARY_DIR) + "/bin/tool/" +
                           (fs::exists(std::string(CORVANE_BINARY_DIR) + "/bin/tool/amd64/devtool") ? "amd64" : "x86") +
                           "/devtool";
  for (const char* arguments : {"", " enable", " frobnicate x", " update now"}) {
    const int status = std::system((tool + arguments + " 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << arguments;
  }
}

TEST(SimulatedDeviceTableTest, EachLineIsADeviceAndOnlyOkWorks) {
  const std::string path = corvane::test::TestRoot() + "/table";
  std::ofstream(path) << "USB\\VID_1234&PID_0001 ok\n\nPCI\\VEN_8086 problem\nUSB\\VID_9999 dead\nlonely\n";
  const auto devices = platform::DeviceTable::Present(path);
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].hardwareId, "USB\\VID_1234&PID_0001");
  EXPECT_FALSE(devices[0].problem);
  EXPECT_TRUE(devices[1].problem);
  EXPECT_TRUE(devices[2].problem);
  EXPECT_TRUE(platform::DeviceTable::Present(path + ".missing").empty());
}

}  // namespace
