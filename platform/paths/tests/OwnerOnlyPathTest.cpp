#include "platform/paths/OwnerOnlyPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;
using platform::OwnerOnlyPath;

namespace {

TEST(OwnerOnlyPathTest, OnlyPathsNobodyElseCanChangePass) {
  const fs::path base = corvane::test::CaseFolder();
  ASSERT_TRUE(OwnerOnlyPath::OwnedUpToRoot(base, true)) << "the test root must be ours to begin with";
  struct Case {
    const char* name;
    mode_t parentMode;  // of the folder holding the script
    mode_t fileMode;
    bool link;
    bool expected;       // the path and every folder above it
    bool fileAlone;      // the path by itself
  } cases[] = {
      {"plain", 0755, 0755, false, true, true},
      {"group-writable file", 0755, 0775, false, false, false},
      {"others-writable folder", 0777, 0755, false, false, true},
      {"sticky others-writable folder", 01777, 0755, false, true, true},
      {"link to a good file", 0755, 0755, true, false, false},
  };
  for (const auto& c : cases) {
    const fs::path folder = base / (std::string("安装 ") + c.name);
    fs::create_directory(folder);
    const fs::path script = folder / "Before.bat";
    std::ofstream(script) << "true\n";
    ASSERT_EQ(::chmod(script.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.parentMode), 0);
    fs::path checked = script;
    if (c.link) {
      checked = folder / "link.bat";
      fs::create_symlink(script, checked);
    }
    EXPECT_EQ(OwnerOnlyPath::OwnedUpToRoot(checked, false), c.expected) << c.name;
    EXPECT_EQ(OwnerOnlyPath::WritableOnlyByOwner(checked, false), c.fileAlone) << c.name;
    EXPECT_FALSE(OwnerOnlyPath::OwnedUpToRoot(checked, true)) << c.name << ": not a folder";
  }
  EXPECT_FALSE(OwnerOnlyPath::OwnedUpToRoot(base / "missing", false));
}

}  // namespace
