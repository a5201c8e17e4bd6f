#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/devices/DeviceTable.h"
#include "platform/devices/HardwareId.h"

namespace {

using platform::HardwareId;

// True when `id` has the shape of `form`, where each 'h' stands for an upper-case hex digit.
bool HasForm(const std::string& id, const std::string& form) {
  if (id.size() != form.size()) {
    return false;
  }
  for (size_t i = 0; i < id.size(); ++i) {
    const bool hex = std::isdigit(static_cast<unsigned char>(id[i])) || (id[i] >= 'A' && id[i] <= 'F');
    if (form[i] == 'h' ? !hex : id[i] != form[i]) {
      return false;
    }
  }
  return true;
}

TEST(HardwareIdTest, IdsAreWrittenAsWindowsWritesThem) {
  EXPECT_EQ(HardwareId::Usb("1d6b", "0002", "0515"), "USB\\VID_1D6B&PID_0002&REV_0515");
  EXPECT_EQ(HardwareId::Usb("0bda", "b812", "0210"), "USB\\VID_0BDA&PID_B812&REV_0210");
  EXPECT_EQ(HardwareId::Usb("", "", ""), "USB\\VID_0000&PID_0000&REV_0000");
  EXPECT_EQ(HardwareId::Pci("0x8086", "0x2723", "0x8086", "0x0084", "0x1a"),
            "PCI\\VEN_8086&DEV_2723&SUBSYS_00848086&REV_1A");
  EXPECT_EQ(HardwareId::Pci("0x10ec", "0xc822", "0x17aa", "0x5124", "0x00"),
            "PCI\\VEN_10EC&DEV_C822&SUBSYS_512417AA&REV_00");
}

TEST(HardwareIdTest, AGivenIdMatchesTheWholeIdOrItsLeadingPartsLetterCaseAside) {
  const struct {
    const char* device;
    const char* given;
    bool matches;
  } cases[] = {
      {"USB\\VID_0BDA&PID_B812&REV_0210", "usb\\vid_0bda", true},
      {"USB\\VID_0BDA&PID_B812&REV_0210", "USB\\VID_0BDA&PID_B812", true},
      {"USB\\VID_0BDA&PID_B812&REV_0210", "USB\\VID_0BDA&PID_B812&REV_0210", true},
      {"PCI\\VEN_8086&DEV_2723&SUBSYS_00848086&REV_1A", "pci\\ven_8086&dev_2723", true},
      {"USB\\VID_0BDA&PID_B812&REV_0210", "USB\\VID_0BDB", false},
      {"PCI\\VEN_8086&DEV_2723", "USB\\VID_8086", false},
      // Pieces of an id name no device: a bare "&" would otherwise take every USB device.
      {"USB\\VID_0BDA&PID_B812&REV_0210", "&", false},
      {"USB\\VID_0BDA&PID_B812&REV_0210", "PID_B812", false},
      {"USB\\VID_0BDA&PID_B812&REV_0210", "&PID_B812&", false},
      {"USB\\VID_0BDA&PID_B812&REV_0210", "USB\\VID_0BDA&PID_B8", false},
      {"USB\\VID_0BDA&PID_B812&REV_0210", "USB\\VID_0BDA&PID_B812&REV_0210&", false},
      {"USB\\VID_0BDA&PID_B812&REV_0210", "USB\\", false},
      {"USB\\VID_0BDA&PID_B812&REV_0210", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HardwareId::Matches(c.device, c.given), c.matches) << c.device << " / " << c.given;
  }
}

// Read-only: the machine's own devices, whatever they are, come out in the Windows form.
TEST(DeviceTableTest, PresentDevicesCarryWindowsStyleIds) {
  for (const platform::DeviceEntry& device : platform::DeviceTable::Present("")) {
    EXPECT_TRUE(HasForm(device.hardwareId, "USB\\VID_hhhh&PID_hhhh&REV_hhhh") ||
                HasForm(device.hardwareId, "PCI\\VEN_hhhh&DEV_hhhh&SUBSYS_hhhhhhhh&REV_hh"))
        << device.hardwareId;
  }
}

}  // namespace
