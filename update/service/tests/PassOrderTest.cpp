#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "update/protocol/UpdateFolders.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/cycle/PassOrder.h"

namespace {

std::string Record(char digit, const std::string& registeredBy) {
  const std::string key(40, digit);
  std::vector<platform::IniFile::Entry> entries{{AppConfigFile::kOwner, "AppKey", key}};
  if (!registeredBy.empty()) entries.push_back({AppConfigFile::kOwner, "RegisteredBy", registeredBy});
  EXPECT_TRUE(AppConfigFile::SetIniValues(key, entries, {}));
  return AppConfigFile::ConfigFilePath(key);
}

// However many records users made, and however slowly the cloud answers for them, root's come first
// and users' take a bounded time of the pass, each user's first before anyone's second.
TEST(PassOrderTest, RootsRecordsComeFirstAndUsersRecordsTakeABoundedTime) {
  std::filesystem::create_directories(UpdateFolders::ConfigDirectory());
  const std::vector<std::string> files = {Record('1', "1000"), Record('2', "1000"), Record('3', "0"),
                                          Record('4', "1001"), Record('5', "1000"), Record('6', ""),
                                          Record('7', "1001")};
  size_t roots = 0;
  EXPECT_EQ(PassOrder::InPassOrder(files, roots),
            (std::vector<std::string>{files[2], files[5], files[0], files[3], files[1], files[6], files[4]}));
  EXPECT_EQ(roots, 2u);

  // Each cycle takes a minute of the pass.
  PassOrder::Clock::time_point now{};
  std::vector<std::string> ran;
  PassOrder::Run(
      files,
      [&](const std::string& file) {
        ran.push_back(file);
        now += std::chrono::minutes(1);
      },
      std::chrono::seconds(150), [&] { return now; });
  EXPECT_EQ(ran, (std::vector<std::string>{files[2], files[5], files[0], files[3], files[1]}));
}

}  // namespace
