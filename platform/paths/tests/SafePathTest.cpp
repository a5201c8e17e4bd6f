#include "platform/paths/SafePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;
using platform::SafePath;

namespace {

TEST(SafePathTest, OnlySinglePlainNamesPass) {
  for (const std::string name : {"a.jpg", "..a", "a..b", "...", "name with space", "\xC3\xA9t\xC3\xA9", "-"}) {
    EXPECT_TRUE(SafePath::IsPlainName(name)) << name;
  }
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "/abs", "a\\b", "..\\x", std::string("a\0b", 3)}) {
    EXPECT_FALSE(SafePath::IsPlainName(name)) << name;
  }
}

TEST(SafePathTest, JoinStaysInsideTheRootEvenThroughLinks) {
  const fs::path root = fs::path(corvane::test::TestRoot()) / "root";
  fs::create_directories(root / "sub");
  fs::create_directories(fs::path(corvane::test::TestRoot()) / "outside");
  fs::create_directory_symlink(fs::path(corvane::test::TestRoot()) / "outside", root / "link");
  fs::path out;
  ASSERT_TRUE(SafePath::Join(root, std::vector<std::string>{"sub", "new.txt"}, out));
  EXPECT_EQ(out, root / "sub" / "new.txt");
  EXPECT_TRUE(SafePath::Join(root.string() + "/", "x", out));
  EXPECT_FALSE(SafePath::Join(root, std::vector<std::string>{"link", "x"}, out)) << "a link out of the root";
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(SafePath::Join(root, "../root2", out));
  EXPECT_FALSE(SafePath::Join(root, std::vector<std::string>{}, out));
  EXPECT_FALSE(SafePath::Join("", "x", out));
}

}  // namespace
