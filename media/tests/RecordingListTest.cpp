#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/RecordingList.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

// Each case its own folder: the cases of one process share the test root.
fs::path Folder() {
  const fs::path folder = fs::path(corvane::test::TestRoot()) / "recordings" /
                          ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(folder);
  return folder;
}

void Write(const fs::path& path, uint64_t size) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);  // sparse: no disk space taken
  ::close(fd);
}

std::string UtcToday(std::time_t offset) {
  const std::time_t now = std::time(nullptr) + offset;
  std::tm today{};
  ::gmtime_r(&now, &today);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d", &today);
  return date;
}

}  // namespace

TEST(RecordingListTest, SizesReadAsBytesKilobytesOrMegabytes) {
  struct Case {
    uint64_t size;
    const char* text;
  } cases[] = {
      {0, "0B"},
      {500, "500B"},
      {1023, "1023B"},
      {1024, "1.0KB"},
      {2048, "2.0KB"},
      {1048575, "1024.0KB"},
      {1048576, "1.0MB"},
      {1572864, "1.5MB"},
      {5ULL << 30, "5120.0MB"},  // past 32 bits: the whole size counts
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordingList::SizeText(c.size), c.text) << c.size;
  }
}

TEST(RecordingListTest, DatesAreTheUtcDay) {
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "1970-01-01"},
      {1796083199, "2026-11-30"},  // 23:59:59 UTC: east of Greenwich already the next day
      {1796083200, "2026-12-01"},
  };
  ::setenv("TZ", "Asia/Tokyo", 1);
  ::tzset();
  for (const auto& c : cases) {
    EXPECT_EQ(RecordingList::DateText(c.seconds * 1000000000LL), c.text) << c.seconds;
  }
  ::unsetenv("TZ");
  ::tzset();
}

TEST(RecordingListTest, ListsMp4NamesNewestFirstWithTheirSizes) {
  const fs::path folder = Folder();
  Write(folder / "older.mp4", 500);
  Write(folder / "notes.txt", 10);
  fs::create_directory(folder / "folder.mp4");
  // Made until its creation time is past the first one's, however coarse the clock.
  std::vector<RecordingList::Entry> entries;
  for (int attempt = 0; attempt < 2000; ++attempt) {
    Write(folder / "newer.mp4", 2048);
    entries = RecordingList::Read(folder);
    if (entries.size() == 2 && entries[0].createdNs != entries[1].createdNs) {
      break;
    }
    fs::remove(folder / "newer.mp4");
    ::usleep(1000);
  }
  Write(folder / "big.mp4.part", 5ULL << 30);
  entries = RecordingList::Read(folder);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "big.mp4.part");
  EXPECT_EQ(entries[1].name, "newer.mp4");
  EXPECT_EQ(entries[2].name, "older.mp4");

  const Json::Value list = RecordingList::ToJson(entries);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["record_size"].asString(), "5120.0MB");
  EXPECT_EQ(list[1]["record_size"].asString(), "2.0KB");
  EXPECT_EQ(list[2]["record_size"].asString(), "500B");
  const std::string listed = list[2]["record_time"].asString();
  EXPECT_TRUE(listed == UtcToday(-60) || listed == UtcToday(0)) << listed;
}

TEST(RecordingListTest, AMissingOrEmptyFolderListsNothing) {
  EXPECT_TRUE(RecordingList::Read(Folder() / "missing").empty());
  EXPECT_TRUE(RecordingList::Read(Folder()).empty());
  EXPECT_TRUE(RecordingList::ToJson({}).isNull());
}
