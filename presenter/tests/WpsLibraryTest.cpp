#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/utils/GlobalConfig.h"
#include "presenter/slideshow/WpsLibrary.h"
#include "tests/support/TestRoot.h"

namespace {

std::string MakeFile(const std::string& name, mode_t mode, uid_t owner) {
  std::string path = corvane::test::TestRoot() + "/" + name;
  std::ofstream(path) << "not a library";
  ::chmod(path.c_str(), mode);
  if (::chown(path.c_str(), owner, static_cast<gid_t>(-1)) != 0) return "";
  return path;
}

TEST(WpsLibraryTest, OnlyAnAbsolutePathToAFileNobodyElseMayChangeIsLoaded) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  struct Case {
    const char* name;
    std::string path;
    bool refused;
  } cases[] = {
      {"empty", "", true},
      {"bare name", "WPSDLL.so", true},
      {"relative path", "lib/WPSDLL.so", true},
      {"missing file", corvane::test::TestRoot() + "/missing.so", true},
      {"folder", corvane::test::TestRoot(), true},
      {"group-writable", MakeFile("group.so", 0664, ::geteuid()), true},
      {"world-writable", MakeFile("world.so", 0646, ::geteuid()), true},
      {"another user's", MakeFile("nobody.so", 0644, 65534), true},
      {"ours, read-only to others", MakeFile("ours.so", 0644, ::geteuid()), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!WpsLibrary::Refusal(c.path).empty(), c.refused) << c.name;
    EXPECT_FALSE(WpsLibrary(c.path).IsLoaded()) << c.name;  // none of them is a library
  }
}

TEST(WpsLibraryTest, ALibraryWithoutTheFunctionsCountsAsLackingEachOfThem) {
  WpsLibrary library("/usr/lib/x86_64-linux-gnu/libm.so.6");
  ASSERT_TRUE(library.IsLoaded());
  EXPECT_FALSE(library.CheckOpenStatus().has_value());
  EXPECT_FALSE(library.StartSlideShow().has_value());
  EXPECT_FALSE(library.GetFileName().has_value());
  EXPECT_FALSE(library.StopSlideShow().has_value());
  EXPECT_FALSE(library.NextSlide());
  EXPECT_FALSE(library.PrevSlide());
}

TEST(WpsLibraryTest, TheConfiguredPathIsUsedAndNothingConfiguredMeansNoLibrary) {
  std::string config = corvane::test::TestRoot() + "/config.ini";
  GlobalConfig::SetPathForTesting(config);
  EXPECT_FALSE(WpsLibrary().IsLoaded());
  std::ofstream(config) << "[GENERAL]\nWpsLibrary=/usr/lib/x86_64-linux-gnu/libm.so.6\n";
  EXPECT_TRUE(WpsLibrary().IsLoaded());
  GlobalConfig::SetPathForTesting("");
}

}  // namespace
