#include "update/service/packages/ProgramOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "update/service/apps/AppConfigFile.h"
#include "update/service/tests/ServiceTestData.h"

namespace fs = std::filesystem;
using corvane::test::kTestAppKey;

namespace {

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(ProgramOptionsTest, OnlyTheKeptPackageAndFoldersStay) {
  const fs::path folder = AppConfigFile::AppDownloadFolder(kTestAppKey);
  fs::create_directories(folder / "1.0-1.1");
  for (const char* name : {"1.0.exe", "1.1.exe", "1.0-1.1.zip", ".download-a1B2c3"}) {
    std::ofstream(folder / name) << name;
  }
  EXPECT_TRUE(ProgramOptions::RemoveOlderPackage(kTestAppKey, "1.1.exe"));
  EXPECT_EQ(Names(folder), (std::set<std::string>{"1.1.exe", "1.0-1.1", ".download-a1B2c3"}))
      << "a download in progress stays";
  EXPECT_FALSE(ProgramOptions::RemoveOlderPackage(kTestAppKey, ""));
  EXPECT_FALSE(ProgramOptions::RemoveOlderPackage("", "1.1.exe"));
  EXPECT_FALSE(ProgramOptions::RemoveOlderPackage("../..", "1.1.exe"));

  EXPECT_TRUE(ProgramOptions::RemoveDownLoadPackage(kTestAppKey));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(ProgramOptions::RemoveDownLoadPackage(kTestAppKey)) << "already gone";
  EXPECT_FALSE(ProgramOptions::RemoveDownLoadPackage("../.."));
}

}  // namespace
