#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/utils/CommonUtils.h"
#include "core/netenv/DeviceName.h"
#include "platform/guid/Guid.h"
#include "tests/support/FakeSysfs.h"

namespace {

struct FakeAdapter {
  std::string name;
  std::string devicePath;  // below devices/; "virtual/..." for software interfaces
  std::string address;     // empty: the address cannot be read
  bool wireless = false;
};

// "Corvane_" and four digits from 0000 to 7FFF.
bool IsRandomName(const std::string& name) {
  const std::string digits = name.substr(std::min(name.size(), sizeof("Corvane_") - 1));
  return name.rfind("Corvane_", 0) == 0 && digits.size() == 4 && digits[0] >= '0' && digits[0] <= '7' &&
         digits.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

std::string GuidText(const std::string& interfaceName) {
  return CommonUtils::WideToAnsi(CommonUtils::GuidToString(platform::Guid::FromName(interfaceName)));
}

// Of two interface names, the one whose connection GUID sorts last.
std::string LastByGuid(const std::string& a, const std::string& b) { return GuidText(a) > GuidText(b) ? a : b; }

void Install(corvane::test::FakeSysfs& sysfs, const FakeAdapter& adapter) {
  const std::string node =
      sysfs.Add(adapter.name, adapter.devicePath, adapter.address.empty() ? "00:00:00:00:00:00" : adapter.address);
  if (adapter.address.empty()) {
    std::filesystem::remove(node + "/address");
  }
  if (adapter.wireless) {
    std::filesystem::create_directories(node + "/wireless");
  }
}

const FakeAdapter kWiredA{"enp3s0", "pci0000:00/0000:00:03.0/net/enp3s0", "00:1a:2b:3c:4d:5e"};
const FakeAdapter kWiredB{"enp4s0", "pci0000:00/0000:00:04.0/net/enp4s0", "00:1a:2b:aa:bb:cc"};
const FakeAdapter kWifi{"wlp2s0", "pci0000:00/0000:00:14.3/net/wlp2s0", "a4:c3:f0:12:34:56", true};
const FakeAdapter kVirtualWired{"veth1", "virtual/net/veth1", "02:42:ac:11:00:02"};
const FakeAdapter kLoopback{"lo", "virtual/net/lo", "00:00:00:00:00:00"};
const FakeAdapter kInfiniband{"ibp5s0", "pci0000:00/0000:00:05.0/net/ibp5s0",
                              "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0e:b0:01"};
const FakeAdapter kWiredUnreadable{"enp5s0", "pci0000:00/0000:00:06.0/net/enp5s0", ""};

}  // namespace

TEST(DeviceNameTest, ComesFromThePreferredPhysicalAdapter) {
  // The cases below tell GUID order from name order, and pass over adapters that come last.
  ASSERT_NE(LastByGuid(kWiredA.name, kWiredB.name), std::max(kWiredA.name, kWiredB.name));
  ASSERT_EQ(LastByGuid(kWifi.name, kInfiniband.name), kInfiniband.name);
  ASSERT_EQ(LastByGuid(kWifi.name, kWiredUnreadable.name), kWiredUnreadable.name);
  const bool bSortsLast = LastByGuid(kWiredA.name, kWiredB.name) == kWiredB.name;
  struct Case {
    const char* what;
    std::vector<FakeAdapter> adapters;
    std::string expected;  // empty: a random name
  } cases[] = {
      {"one physical Ethernet adapter", {kWiredA}, "Corvane_3C4D5E"},
      {"a physical Wi-Fi adapter only", {kWifi}, "Corvane_123456"},
      {"two physical Ethernet adapters", {kWiredA, kWiredB}, bSortsLast ? "Corvane_AABBCC" : "Corvane_3C4D5E"},
      {"Ethernet is preferred to Wi-Fi", {kWifi, kWiredA}, "Corvane_3C4D5E"},
      {"physical Wi-Fi and virtual Ethernet", {kWifi, kVirtualWired}, "Corvane_123456"},
      {"an InfiniBand address is not Ethernet and gives no digits", {kWifi, kInfiniband}, "Corvane_123456"},
      {"an unreadable address is no Ethernet adapter", {kWifi, kWiredUnreadable}, "Corvane_123456"},
      {"only veth and lo", {kVirtualWired, kLoopback}, ""},
      {"no adapters", {}, ""},
  };
  for (const Case& c : cases) {
    corvane::test::FakeSysfs sysfs;
    for (const FakeAdapter& adapter : c.adapters) {
      Install(sysfs, adapter);
    }
    sysfs.Use();
    const std::string name = MakeDeviceName();
    if (c.expected.empty()) {
      EXPECT_TRUE(IsRandomName(name)) << c.what << ": " << name;
    } else {
      EXPECT_EQ(name, c.expected) << c.what;
    }
    std::filesystem::remove_all(corvane::test::TestRoot() + "/sys");
  }
}
