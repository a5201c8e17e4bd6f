// One recording connection saved by its work item alone: the raw file in the folder it is handed,
// and what it tells the one who queued it, with no network manager behind it.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "phone/features/netmgr/RecorderSaveWorkItem.h"
#include "phone/features/netmgr/StreamUnit.h"
#include "phone/tests/H264TestStream.h"
#include "platform/paths/FreeSpace.h"
#include "tests/support/LogCapture.h"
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

// A recording onto a small disk of its own: a tmpfs mounted in a mount namespace of a child
// process, so nothing else sees it.
struct SmallDiskCase {
  const char* name;
  const char* tmpfsSize;
  uint64_t keepFree;
  rlim_t fileSizeLimit;  // RLIM_INFINITY, or the largest file the system lets the item write
};

// What the child saw, handed back through a pipe.
struct SmallDiskOutcome {
  char setupError[96] = {};
  char calls[96] = {};
  uint64_t rawBytes = 0;
  uint64_t freeAfter = 0;
  uint64_t sent = 0;
  int stopLines = 0;
  int failedWriteLines = 0;
};

constexpr std::size_t kFloodUnit = 256 * 1024;
constexpr int kFloodUnits = 160;  // 40 MiB, far more than the disks below hold

void RecordOntoSmallDisk(const SmallDiskCase& c, SmallDiskOutcome& out) {
  const fs::path disk = fs::u8path(corvane::test::TestRoot()) / fs::u8path("将满的磁盘");
  std::error_code error;
  fs::create_directories(disk, error);
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", disk.c_str(), "tmpfs", 0, (std::string("size=") + c.tmpfsSize).c_str()) != 0) {
    std::snprintf(out.setupError, sizeof out.setupError, "no private tmpfs: %s", std::strerror(errno));
    return;
  }
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  int fds[2];
  ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  // The phone keeps sending until the PC closes the connection.
  std::thread phone([&out, fd = fds[0]] {
    std::vector<uint8_t> unit(kFloodUnit, 0x41);
    unit[3] = 1;
    const std::vector<uint8_t> frame = h264test::Frame(unit);
    for (int i = 0; i < kFloodUnits; ++i) {
      if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) break;
      out.sent += unit.size();
    }
    ::shutdown(fd, SHUT_WR);
  });
  corvane::test::LogCapture log;
  SaveEventLog events;
  RecorderSaveWorkItem(events.Events(), fds[1], disk / "record", nullptr, c.keepFree).DoWork(nullptr);
  phone.join();
  ::close(fds[0]);
  std::string calls;
  for (const std::string& call : events.calls) calls += (calls.empty() ? "" : "; ") + call;
  std::snprintf(out.calls, sizeof out.calls, "%s", calls.c_str());
  out.rawBytes = fs::file_size(events.ended, error);
  out.freeAfter = platform::FreeSpace::Bytes(disk);
  for (const std::string& line : log.Lines()) {
    out.stopLines += line.find("recording stopped") != std::string::npos ? 1 : 0;
    out.failedWriteLines += line.find("failed to WriteFile") != std::string::npos ? 1 : 0;
  }
}

TEST(RecorderSaveWorkItemTest, ARecordingStopsOnceBeforeTheDiskIsFullAndKeepsWhatItSaved) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small disk in a namespace of its own";
  const SmallDiskCase cases[] = {
      {"a disk that fills up stops at its margin", "8m", 2u << 20, RLIM_INFINITY},
      {"a file the system refuses to grow stops at the first failed write", "64m", 0, 3u << 20},
  };
  for (const SmallDiskCase& c : cases) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      SmallDiskOutcome out;
      RecordOntoSmallDisk(c, out);
      const bool written = ::write(pipeFds[1], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
      ::_exit(written ? 0 : 1);
    }
    ::close(pipeFds[1]);
    SmallDiskOutcome out;
    const ssize_t got = ::read(pipeFds[0], &out, sizeof out);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child) << c.name;
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof out)) << c.name << ": the child ended with status " << status;
    ASSERT_STREQ(out.setupError, "") << c.name;

    EXPECT_STREQ(out.calls, "saving; connection ended; ended, received") << c.name;
    EXPECT_LT(out.sent, uint64_t{kFloodUnit} * kFloodUnits) << c.name << ": the phone's connection was closed";
    EXPECT_GT(out.rawBytes, 0u) << c.name << ": what came before the stop is kept";
    EXPECT_EQ(out.stopLines, 1) << c.name;
    if (c.fileSizeLimit == RLIM_INFINITY) {
      EXPECT_GE(out.freeAfter, c.keepFree) << c.name;
      EXPECT_EQ(out.failedWriteLines, 0) << c.name;
      EXPECT_EQ(out.rawBytes % kFloodUnit, 0u) << c.name << ": whole units only";
    } else {
      EXPECT_LE(out.rawBytes, c.fileSizeLimit) << c.name;
      EXPECT_EQ(out.failedWriteLines, 1) << c.name;
    }
  }
}

}  // namespace
