// One recording connection saved by its work item alone: the raw file in the folder it is handed,
// and what it tells its sink, with no network manager behind it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "phone/netmgr/RecorderSaveWorkItem.h"
#include "phone/netmgr/RecordingSaveSink.h"
#include "phone/netmgr/StreamUnit.h"
#include "phone/tests/H264TestStream.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

// Every call of the work item, in order, as text.
class SaveSinkLog : public RecordingSaveSink {
 public:
  void SetCurrentRecording(uint64_t generation, const fs::path& raw) override {
    calls.push_back("current " + std::to_string(generation));
    current = raw;
  }
  void RecordingEnded(uint64_t generation, const fs::path& raw, bool received) override {
    calls.push_back("ended " + std::to_string(generation) + (received ? " received" : " nothing"));
    ended = raw;
  }
  void CloseRecordingListener() override { calls.push_back("close listener"); }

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

TEST(RecorderSaveWorkItemTest, SavesIntoTheFolderItIsHandedAndReportsToItsSink) {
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
       {"current 7", "close listener", "ended 7 received"},
       both},
      {"an overlong unit ends the recording, what came before is kept",
       root / "overlong",
       {h264test::Frame(first), OverlongHead()},
       {"current 7", "close listener", "ended 7 received"},
       std::string(first.begin(), first.end())},
      {"no folder named", fs::path(), {h264test::Frame(first)}, {"ended 7 nothing"}, ""},
      {"a folder that cannot be made",
       fs::u8path(corvane::test::TestRoot()) / "save-item-file" / "record",
       {h264test::Frame(first)},
       {"ended 7 nothing"},
       ""},
  };
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0) << c.name;
    PhoneSends(fds[0], c.frames);
    SaveSinkLog sink;
    RecorderSaveWorkItem(&sink, fds[1], 7, c.folder).DoWork(nullptr);
    EXPECT_EQ(sink.calls, c.calls) << c.name;
    if (!c.saved.empty()) {
      EXPECT_EQ(sink.current, sink.ended) << c.name;
      EXPECT_EQ(sink.current.parent_path(), c.folder) << c.name;
      EXPECT_EQ(sink.current.extension(), ".h264") << c.name;
      EXPECT_EQ(FileBytes(sink.current), c.saved) << c.name;
    }
    // The item owns the connection: the phone sees it closed (reset when its bytes went unread).
    char byte;
    const ssize_t n = ::recv(fds[0], &byte, 1, MSG_DONTWAIT);
    EXPECT_TRUE(n == 0 || (n < 0 && errno == ECONNRESET)) << c.name << ": " << n << ", errno " << errno;
    ::close(fds[0]);
  }
}

}  // namespace
