#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/netenv/DirectoryUtils.h"
#include "core/utils/CommonUtils.h"
#include "platform/paths/KnownFolders.h"

namespace fs = std::filesystem;

namespace {

std::wstring Wide(const std::string& text) { return CommonUtils::Utf8ToWide(text); }

}  // namespace

TEST(DirectoryUtilsTest, CombineTempPathMakesTheFolderInTheUsersTemp) {
  const std::string temp = platform::KnownFolders::UserTemp();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(DirectoryUtils::CombineTempPath(L"slides", L"0001_320w_240h.jpg"),
            Wide(temp + "/Corvane/slides/0001_320w_240h.jpg"));
  EXPECT_TRUE(fs::is_directory(temp + "/Corvane/slides"));
  EXPECT_EQ(DirectoryUtils::CombineTempPath(L"", L"a.txt"), Wide(temp + "/Corvane/a.txt"));
  EXPECT_EQ(DirectoryUtils::CombineTempPath(L"课件", L"页.png"), Wide(temp + "/Corvane/课件/页.png"));
}

TEST(DirectoryUtilsTest, CombineTempPathFallsBackToTheTempFolderItself) {
  const std::string temp = platform::KnownFolders::UserTemp();
  ASSERT_TRUE(platform::KnownFolders::EnsureDirectory(temp + "/Corvane"));
  std::ofstream(temp + "/Corvane/blocked") << "a file where the folder should be";
  EXPECT_EQ(DirectoryUtils::CombineTempPath(L"blocked", L"x.jpg"), Wide(temp + "/x.jpg"));
}

TEST(DirectoryUtilsTest, CombineTempPathRefusesNamesThatLeaveTheFolder) {
  const struct {
    std::wstring subFolder;
    std::wstring fileName;
  } cases[] = {
      {L"..", L"x.jpg"},          {L".", L"x.jpg"},       {L"a/b", L"x.jpg"},  {L"/etc", L"x.jpg"},
      {L"a\\b", L"x.jpg"},        {L"ok", L"../x.jpg"},   {L"ok", L".."},      {L"ok", L"/etc/passwd"},
      {L"ok", L""},               {std::wstring(L"a\0b", 3), L"x.jpg"},        {L"ok", std::wstring(L"x\0/y", 4)},
      // No exact file name: a replacement character would name another file.
      {L"ok", std::wstring(L"\u9875") + static_cast<wchar_t>(0xD800)},
      {std::wstring(1, static_cast<wchar_t>(0xDC00)), L"x.jpg"},
      {L"ok", std::wstring(1, static_cast<wchar_t>(0x110000))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectoryUtils::CombineTempPath(c.subFolder, c.fileName), L"")
        << CommonUtils::WideToUtf8(c.subFolder) << " | " << CommonUtils::WideToUtf8(c.fileName);
  }
}
