#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/utils/GlobalConfig.h"
#include "phone/hotspot/WindowsVersion.h"
#include "tests/support/TestRoot.h"

// The setting that picks the PC's hotspot route: only a version of 10 or more takes Wavemast.

namespace {

TEST(WindowsVersionTest, OnlyAVersionOfTenOrMoreTakesWavemast) {
  const struct {
    const char* name;
    const char* lines;
    bool windows10;
  } cases[] = {
      {"no setting: the elevated service", "", false},
      {"empty setting", "WindowsVersion=\n", false},
      {"Windows 10", "WindowsVersion=10.0\n", true},
      {"Windows 11 without a minor version", "WindowsVersion=11\n", true},
      {"Windows 7", "WindowsVersion=6.1\n", false},
      {"unreadable", "WindowsVersion=zehn\n", false},
      {"not ASCII", "WindowsVersion=十\n", false},
  };
  const std::string path = corvane::test::TestRoot() + "/windows-version.ini";
  GlobalConfig::SetPathForTesting(path);
  for (const auto& c : cases) {
    std::ofstream(path) << "[GENERAL]\n" << c.lines;
    EXPECT_EQ(IsWindows10OrLater(), c.windows10) << c.name;
  }
  GlobalConfig::SetPathForTesting("");
}

TEST(WindowsVersionTest, WithoutASettingsFileTheServiceIsTheRoute) {
  GlobalConfig::SetPathForTesting(corvane::test::TestRoot() + "/no-such-file.ini");
  EXPECT_FALSE(IsWindows10OrLater());
  GlobalConfig::SetPathForTesting("");
}

}  // namespace
