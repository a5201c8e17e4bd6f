#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "media/SystemUtils.h"
#include "platform/hwinfo/DisplayAdapters.h"
#include "platform/msgbox/WarningBox.h"
#include "tests/support/TestRoot.h"

namespace {

namespace fs = std::filesystem;

struct PciDevice {
  std::string deviceClass;
  std::string vendor;
  std::string device;
};

// A look-alike of /sys/bus/pci/devices that the adapter list reads while the object lives.
class FakePciTree {
 public:
  explicit FakePciTree(const std::vector<PciDevice>& devices) : root_(corvane::test::TestRoot() + "/pci") {
    fs::remove_all(root_);
    fs::create_directories(root_);
    int slot = 0;
    for (const PciDevice& device : devices) {
      const fs::path folder = fs::path(root_) / ("0000:00:0" + std::to_string(slot++) + ".0");
      fs::create_directories(folder);
      std::ofstream(folder / "class") << device.deviceClass << "\n";
      std::ofstream(folder / "vendor") << device.vendor << "\n";
      std::ofstream(folder / "device") << device.device << "\n";
    }
    platform::DisplayAdapters::SetDeviceRootForTesting(root_);
  }
  ~FakePciTree() { platform::DisplayAdapters::SetDeviceRootForTesting(""); }

 private:
  std::string root_;
};

TEST(SystemUtilsTest, KnownDisplayAdapterByTheMakerOfAPciDisplayDevice) {
  const struct {
    const char* name;
    std::vector<PciDevice> devices;
    bool known;
  } cases[] = {
      {"no devices", {}, false},
      {"Intel VGA", {{"0x030000", "0x8086", "0x46a6"}}, true},
      {"NVIDIA 3D controller", {{"0x030200", "0x10de", "0x1f95"}}, true},
      {"AMD display", {{"0x038000", "0x1002", "0x73bf"}}, true},
      {"VMware SVGA", {{"0x030000", "0x15ad", "0x0405"}}, true},
      {"QEMU standard VGA", {{"0x030000", "0x1234", "0x1111"}}, false},
      {"virtio GPU", {{"0x030000", "0x1af4", "0x1050"}}, false},
      {"Intel network card, not a display", {{"0x020000", "0x8086", "0x100e"}}, false},
      {"known maker among unknown ones",
       {{"0x030000", "0x1234", "0x1111"}, {"0x060400", "0x8086", "0x1237"}, {"0x030000", "0x10de", "0x2204"}},
       true},
      {"unreadable class", {{"garbage", "0x8086", "0x46a6"}}, false},
  };
  for (const auto& c : cases) {
    FakePciTree tree(c.devices);
    EXPECT_EQ(SystemUtils::GetInstance()->HasKnownDisplayAdapter(), c.known) << c.name;
  }
}

TEST(SystemUtilsTest, AdaptersThatCannotBeListedAreNotKnown) {
  platform::DisplayAdapters::SetDeviceRootForTesting(corvane::test::TestRoot() + "/no-such-folder");
  std::vector<std::string> descriptions;
  EXPECT_FALSE(platform::DisplayAdapters::ReadDescriptions(descriptions));
  EXPECT_FALSE(SystemUtils::GetInstance()->HasKnownDisplayAdapter());
  platform::DisplayAdapters::SetDeviceRootForTesting("");
}

TEST(SystemUtilsTest, DeleteDirectoryTakesOnlyTheFolderItNames) {
  const fs::path root = fs::path(corvane::test::TestRoot()) / "recv";
  const fs::path record = root / "record";
  fs::create_directories(record / "inner");
  std::ofstream(record / "a.mp4") << "x";
  std::ofstream(root / "keep.txt") << "x";
  const fs::path outside = fs::path(corvane::test::TestRoot()) / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "precious.txt") << "x";
  fs::create_directory_symlink(outside, record / "link");
  fs::create_directory_symlink(outside, root / "linked-folder");

  const struct {
    const char* name;
    std::wstring path;
  } refusals[] = {
      {"empty", L""},
      {"no trailing separator", record.wstring()},
      {"relative", L"recv/record/"},
      {"root", L"/"},
      {"dot dot", (record / "..").wstring() + L"/"},
      {"dot", (record / ".").wstring() + L"/"},
      {"missing", (root / "missing").wstring() + L"/"},
      {"a link to a folder", (root / "linked-folder").wstring() + L"/"},
      {"a file", (root / "keep.txt").wstring() + L"/"},
  };
  for (const auto& c : refusals) {
    EXPECT_FALSE(SystemUtils::GetInstance()->DeleteDirectory(c.path)) << c.name;
  }
  EXPECT_TRUE(fs::exists(record / "a.mp4"));

  EXPECT_TRUE(SystemUtils::GetInstance()->DeleteDirectory(record.wstring() + L"/"));
  EXPECT_FALSE(fs::exists(record));
  EXPECT_TRUE(fs::exists(root / "keep.txt")) << "the parent folder was touched";
  EXPECT_TRUE(fs::exists(outside / "precious.txt")) << "a link was followed";
}

TEST(SystemUtilsTest, WarningGoesToTheBoxWithoutWaitingForIt) {
  std::vector<std::pair<std::wstring, std::wstring>> shown;
  platform::SetWarningBoxPresenter(
      [&](const std::wstring& text, const std::wstring& caption) { shown.emplace_back(text, caption); });
  SystemUtils::GetInstance()->ShowWarningAsync(L"Install the display driver");
  platform::SetWarningBoxPresenter(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, L"Install the display driver");
}

}  // namespace
