// One recording connection saved by its work item alone: the raw file in the folder it is handed,
// and what it tells the one who queued it, with no network manager behind it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "phone/features/netmgr/RecorderSaveWorkItem.h"
#include "phone/features/netmgr/StreamUnit.h"
#include "phone/tests/H264TestStream.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

// Everything the work item tells, in order, as text.
struct SaveEventLog {
  RecorderSaveWorkItem::Events Events() {
    RecorderSaveWorkItem::Events events;
    events.saving = [this](const fs::path& raw) {
      calls.push_back("saving");
      current = raw;
    };
    events.connectionEnded = [this] { calls.push_back("connection ended"); };
    events.ended = [this](const fs::path& raw, bool received) {
      calls.push_back(received ? "ended, received" : "ended, nothing");
      ended = raw;
    };
    return events;
  }

  std::vector<std::string> calls;
  fs::path current;
  fs::path ended;
};

std::string FileBytes(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

// The phone's end of the connection: writes the frames, then closes its sending side.
void PhoneSends(int fd, const std::vector<std::vector<uint8_t>>& frames) {
  for (const std::vector<uint8_t>& frame : frames) {
    ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
  }
  ::shutdown(fd, SHUT_WR);
}

std::vector<uint8_t> OverlongHead() {
  const uint32_t n = StreamUnit::kMaxLength + 1;
  return {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
          static_cast<uint8_t>(n)};
}

TEST(RecorderSaveWorkItemTest, SavesIntoTheFolderItIsHandedAndTellsWhatHappened) {
  const fs::path root = fs::u8path(corvane::test::TestRoot()) / "save-item";
  std::ofstream(fs::u8path(corvane::test::TestRoot()) / "save-item-file") << "a file, not a folder";
  struct Case {
    const char* name;
    fs::path folder;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::string> calls;
    std::string saved;  // the raw file's bytes; empty when no file is made
  };
  const std::vector<uint8_t> first = {0, 0, 0, 1, 0x65, 0x88};
  const std::vector<uint8_t> second = {0, 0, 0, 1, 0x41, 0x9A, 0x02};
  const std::string both = std::string(first.begin(), first.end()) + std::string(second.begin(), second.end());
  const Case cases[] = {
      {"two units into a folder with a Chinese name",
       root / fs::u8path("王老师的课堂录像"),
       {h264test::Frame(first), h264test::Frame(second)},
       {"saving", "connection ended", "ended, received"},
       both},
      {"an overlong unit ends the recording, what came before is kept",
       root / "overlong",
       {h264test::Frame(first), OverlongHead()},
       {"saving", "connection ended", "ended, received"},
       std::string(first.begin(), first.end())},
      {"no folder named", fs::path(), {h264test::Frame(first)}, {"ended, nothing"}, ""},
      {"a folder that cannot be made",
       fs::u8path(corvane::test::TestRoot()) / "save-item-file" / "record",
       {h264test::Frame(first)},
       {"ended, nothing"},
       ""},
  };
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0) << c.name;
    PhoneSends(fds[0], c.frames);
    SaveEventLog log;
    RecorderSaveWorkItem(log.Events(), fds[1], c.folder).DoWork(nullptr);
    EXPECT_EQ(log.calls, c.calls) << c.name;
    if (!c.saved.empty()) {
      EXPECT_EQ(log.current, log.ended) << c.name;
      EXPECT_EQ(log.current.parent_path(), c.folder) << c.name;
      EXPECT_EQ(log.current.extension(), ".h264") << c.name;
      EXPECT_EQ(FileBytes(log.current), c.saved) << c.name;
    }
    // The item owns the connection: the phone sees it closed (reset when its bytes went unread).
    char byte;
    const ssize_t n = ::recv(fds[0], &byte, 1, MSG_DONTWAIT);
    EXPECT_TRUE(n == 0 || (n < 0 && errno == ECONNRESET)) << c.name << ": " << n << ", errno " << errno;
    ::close(fds[0]);
  }
}

}  // namespace
