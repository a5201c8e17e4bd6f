#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/notify/Singleton.h"
#include "media/SDLMessageThread.h"
#include "media/SystemUtils.h"
#include "platform/hwinfo/DisplayAdapters.h"
#include "platform/msgbox/WarningBox.h"
#include "platform/text/TextCodec.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/TestRoot.h"
#include "tests/support/XvfbDisplay.h"

namespace {

namespace fs = std::filesystem;

struct DrmCard {
  std::string card;
  std::string devicePath;
  std::string driver;  // empty: no driver bound
};

TEST(SystemUtilsTest, DrmDriversAreTheKernelDriversBoundToCards) {
  const struct {
    const char* name;
    std::vector<DrmCard> cards;
    std::vector<std::string> drivers;
  } cases[] = {
      {"none", {}, {}},
      {"i915", {{"card0", "pci0000:00/0000:00:02.0", "i915"}}, {"card0: i915"}},
      {"virtio", {{"card0", "pci0000:00/0000:00:01.0/virtio0", "virtio_gpu"}}, {"card0: virtio_gpu"}},
      {"qxl", {{"card0", "pci0000:00/0000:00:02.0", "qxl"}}, {"card0: qxl"}},
      {"a card without a driver", {{"card0", "pci0000:00/0000:00:02.0", ""}}, {}},
      {"two cards",
       {{"card1", "platform/gpu", "vc4-drm"}, {"card0", "platform/v3d", "v3d"}},
       {"card0: v3d", "card1: vc4-drm"}},
      {"connectors and render nodes are not cards",
       {{"card0-HDMI-A-1", "pci0000:00/0000:00:02.0", "i915"}, {"renderD128", "pci0000:00/0000:00:03.0", "i915"}},
       {}},
  };
  for (const auto& c : cases) {
    corvane::test::FakeSysfs sysfs(std::string("sys-") + c.name);
    for (const DrmCard& card : c.cards) sysfs.AddDrmCard(card.card, card.devicePath, card.driver);
    platform::DisplayAdapters::SetSysfsRootForTesting(sysfs.Root());
    EXPECT_EQ(platform::DisplayAdapters::DrmDrivers(), c.drivers) << c.name;
  }
  platform::DisplayAdapters::SetSysfsRootForTesting(corvane::test::TestRoot() + "/no-such-folder");
  EXPECT_TRUE(platform::DisplayAdapters::DrmDrivers().empty()) << "an unreadable sysfs";
  platform::DisplayAdapters::SetSysfsRootForTesting("");
}

// Each case on a private X server of its own: 24 bits a pixel draws, 8 bits (a palette) leaves SDL
// no renderer at all.
TEST(SystemUtilsTest, TheDisplayCheckPassesWithADrmDriverOrADisplayThatRenders) {
  if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  const struct {
    const char* name;
    const char* driver;  // of card0, none when null
    int depth;
    bool passes;
  } cases[] = {
      {"virtio", "virtio_gpu", 8, true},  {"qxl", "qxl", 8, true},     {"i915", "i915", 8, true},
      {"renders", nullptr, 24, true},     {"cannot draw", nullptr, 8, false},
      {"driverless card that cannot draw", "", 8, false},
  };
  for (const auto& c : cases) {
    corvane::test::XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Start("640x480", c.depth)) << c.name;
    corvane::test::FakeSysfs sysfs(std::string("check-") + c.name);
    if (c.driver != nullptr) sysfs.AddDrmCard("card0", "pci0000:00/0000:00:02.0", c.driver);
    platform::DisplayAdapters::SetSysfsRootForTesting(sysfs.Root());
    EXPECT_EQ(SystemUtils::GetInstance()->HasKnownDisplayAdapter(), c.passes) << c.name;
    platform::DisplayAdapters::SetSysfsRootForTesting("");
    Singleton<SDLMessageThread>::Instance()->Stop();  // SDL lets go of the server before it ends
  }
}

// A folder as the recorder names it: wide text ending in a separator.
std::wstring FolderText(const fs::path& folder) { return platform::TextCodec::PathToWide(folder) + L"/"; }

TEST(SystemUtilsTest, DeleteDirectoryTakesOnlyTheFolderItNames) {
  const fs::path root = fs::path(corvane::test::TestRoot()) / "文档" / "课堂";
  const fs::path record = root / "record";
  fs::create_directories(record / "inner");
  std::ofstream(record / "a.mp4") << "x";
  std::ofstream(root / "keep.txt") << "x";
  const fs::path outside = fs::path(corvane::test::TestRoot()) / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "precious.txt") << "x";
  fs::create_directory_symlink(outside, record / "link");
  fs::create_directory_symlink(outside, root / "linked-folder");
  // What a replacement character in place of a surrogate half would name.
  const fs::path lookalike = root / "录像\uFFFD";
  fs::create_directories(lookalike);
  const std::wstring surrogate = FolderText(root) + L"\u5F55\u50CF" + static_cast<wchar_t>(0xD800) + L"/";

  const struct {
    const char* name;
    std::wstring path;
  } refusals[] = {
      {"empty", L""},
      {"no trailing separator", platform::TextCodec::PathToWide(record)},
      {"relative", L"recv/record/"},
      {"root", L"/"},
      {"dot dot", FolderText(record / "..")},
      {"dot", FolderText(record / ".")},
      {"missing", FolderText(root / "missing")},
      {"a link to a folder", FolderText(root / "linked-folder")},
      {"a file", FolderText(root / "keep.txt")},
      {"a surrogate half", surrogate},
  };
  for (const auto& c : refusals) {
    EXPECT_FALSE(SystemUtils::GetInstance()->DeleteDirectory(c.path)) << c.name;
  }
  EXPECT_TRUE(fs::exists(record / "a.mp4"));
  EXPECT_TRUE(fs::exists(lookalike));

  EXPECT_TRUE(SystemUtils::GetInstance()->DeleteDirectory(FolderText(record)));
  EXPECT_FALSE(fs::exists(record));
  EXPECT_TRUE(fs::exists(root / "keep.txt")) << "the parent folder was touched";
  EXPECT_TRUE(fs::exists(outside / "precious.txt")) << "a link was followed";
}

}  // namespace
