#include "platform/airplay/SenderFrame.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace airplaylib {
namespace {

std::string BigEndian(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

class SenderFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_)); }
  void TearDown() override {
    ::close(fds_[0]);
    if (fds_[1] >= 0) {
      ::close(fds_[1]);
    }
  }
  // Writes `bytes` from the other end (on a thread: they may exceed the socket buffer), then closes it.
  SenderFrame::ReadResult ReadAfterSending(const std::string& bytes, SenderFrame& frame, std::string& error) {
    std::thread writer([&] {
      size_t done = 0;
      while (done < bytes.size()) {
        ssize_t n = ::send(fds_[1], bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
          break;
        }
        done += static_cast<size_t>(n);
      }
      ::shutdown(fds_[1], SHUT_WR);
    });
    SenderFrame::ReadResult result = SenderFrame::Read(fds_[0], frame, error);
    writer.join();
    return result;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(SenderFrameTest, AFrameWrittenIsReadBackWhole) {
  const std::vector<uint8_t> payload = {0, 1, 2, 0xFF};
  ASSERT_TRUE(SenderFrame::Write(fds_[1], "{\"op\":\"info\"}", payload.data(), payload.size()));
  ASSERT_TRUE(SenderFrame::Write(fds_[1], "{}", nullptr, 0));
  SenderFrame frame;
  std::string error;
  ASSERT_EQ(SenderFrame::ReadResult::kFrame, SenderFrame::Read(fds_[0], frame, error));
  EXPECT_EQ("{\"op\":\"info\"}", frame.header);
  EXPECT_EQ(payload, frame.payload);
  ASSERT_EQ(SenderFrame::ReadResult::kFrame, SenderFrame::Read(fds_[0], frame, error));
  EXPECT_EQ("{}", frame.header);
  EXPECT_TRUE(frame.payload.empty());
}

TEST_F(SenderFrameTest, BadStreamsAreToldApartFromAnOrderlyEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    SenderFrame::ReadResult expected;
  };
  const std::string header = "{}";
  const Case cases[] = {
      {"nothing: the peer ended between frames", "", SenderFrame::ReadResult::kClosed},
      {"header length over 64 KiB", BigEndian(64 * 1024 + 1) + std::string(16, 'x'), SenderFrame::ReadResult::kBad},
      {"payload length over 16 MiB", BigEndian(2) + header + BigEndian(16 * 1024 * 1024 + 1),
       SenderFrame::ReadResult::kBad},
      {"largest length word", BigEndian(0xFFFFFFFFu), SenderFrame::ReadResult::kBad},
      {"length cut short", std::string("\0\0", 2), SenderFrame::ReadResult::kBad},
      {"header cut short", BigEndian(10) + header, SenderFrame::ReadResult::kBad},
      {"payload length missing", BigEndian(2) + header, SenderFrame::ReadResult::kBad},
      {"payload cut short", BigEndian(2) + header + BigEndian(100) + "abc", SenderFrame::ReadResult::kBad},
      {"header at the cap", BigEndian(64 * 1024) + std::string(64 * 1024, ' ') + BigEndian(0),
       SenderFrame::ReadResult::kFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SenderFrame frame;
    std::string error;
    EXPECT_EQ(c.expected, ReadAfterSending(c.bytes, frame, error));
    EXPECT_EQ(c.expected == SenderFrame::ReadResult::kBad, !error.empty());
  }
}

TEST_F(SenderFrameTest, WritingRefusesWhatTheReaderWouldRefuse) {
  const std::vector<uint8_t> big(SenderFrame::kMaxPayload + 1);
  EXPECT_FALSE(SenderFrame::Write(fds_[1], "{}", big.data(), big.size()));
  EXPECT_FALSE(SenderFrame::Write(fds_[1], std::string(SenderFrame::kMaxHeader + 1, ' '), nullptr, 0));
}

}  // namespace
}  // namespace airplaylib
