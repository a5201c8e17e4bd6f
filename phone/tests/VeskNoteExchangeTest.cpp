// The short exchanges with the whiteboard program, against the fake program of tests/fakes on a
// port of the system's choice: greeting, request and goodbye frames with their lengths, the
// answer to "can it be used", and the failure when no program runs.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/utils/CommonUtils.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/tests/LoopbackPeer.h"
#include "platform/process/Process.h"
#include "tests/support/ForeignListener.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

// The fake whiteboard program serving `connections` exchanges with the given answer to request 21.
class FakeWhiteboard {
 public:
  FakeWhiteboard(const std::string& answer, int connections) {
    const fs::path root(corvane::test::TestRoot());
    portFile_ = root / "whiteboard.port";
    record_ = root / "whiteboard.json";
    fs::remove(portFile_);
    fs::remove(record_);
    platform::Process::Start("/usr/bin/python3",
                             {CORVANE_SOURCE_DIR "/tests/fakes/whiteboard_program.py", "--port", "0", "--port-file",
                              portFile_.string(), "--record", record_.string(), "--answer", answer, "--connections",
                              std::to_string(connections)},
                             pid_);
  }
  ~FakeWhiteboard() {
    if (pid_ > 0 && !ended_) {
      platform::Process::Kill(static_cast<uint32_t>(pid_), SIGKILL);
      int code = 0;
      platform::Process::Wait(pid_, -1, code);
    }
  }

  // The port it listens on, waiting up to 20 s; 0 when it never listened.
  uint16_t Port() {
    for (int i = 0; i < 400 && !fs::exists(portFile_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream stream(portFile_);
    int port = 0;
    stream >> port;
    return static_cast<uint16_t>(port);
  }

  // Every connection's frames once the fake has ended.
  Json::Value Record() {
    int code = -1;
    ended_ = platform::Process::Wait(pid_, 30000, code) == platform::Process::WaitResult::kExited;
    EXPECT_EQ(code, 0);
    std::ifstream stream(record_);
    Json::Value value;
    Json::Reader().parse(stream, value);
    return value;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  fs::path portFile_;
  fs::path record_;
};

void ExpectGreeting(const Json::Value& frame) {
  EXPECT_EQ(frame["id"].asInt(), 1);
  EXPECT_EQ(frame["json"]["Paras"][0].asString(), "Corvane");
  EXPECT_EQ(frame["json"]["Paras"][1].asString(), CommonUtils::WideToUtf8(CommonUtils::GetAppProductVersion(true)));
  EXPECT_EQ(frame["length"].asInt(), 4 + frame["text_length"].asInt());
}

void ExpectGoodbye(const Json::Value& frame) {
  EXPECT_EQ(frame["id"].asInt(), 2);
  EXPECT_TRUE(frame["json"]["Paras"].isArray());
  EXPECT_EQ(frame["json"]["Paras"].size(), 0u);
  EXPECT_EQ(frame["length"].asInt(), 4 + frame["text_length"].asInt());
}

class VeskNoteExchangeTest : public ::testing::Test {
 protected:
  void TearDown() override { manager_->SetVeskNotePortForTesting(ZLNetworkManager::kVeskNotePort); }
  ZLNetworkManager* manager_ = ZLNetworkManager::GetInstance();
};

TEST_F(VeskNoteExchangeTest, CanBeUsedAsksWithRequest21AndReturnsTheAnsweredNumber) {
  struct Case {
    std::string answer;
    int expected;
    const char* logLine;
  };
  for (const Case& c : {Case{"1", 1, "VN can be used."}, Case{"0", 0, "VN can not be used."},
                        Case{"x7", 0, "VN can not be used."}}) {
    FakeWhiteboard fake(c.answer, 1);
    const uint16_t port = fake.Port();
    ASSERT_NE(port, 0);
    manager_->SetVeskNotePortForTesting(port);
    corvane::test::LogCapture log;
    EXPECT_EQ(manager_->CheckVeskNoteCanBeenUse(), c.expected) << c.answer;
    EXPECT_TRUE(log.Contains(c.logLine)) << c.answer;
    const Json::Value frames = fake.Record()[0];
    ASSERT_EQ(frames.size(), 3u);
    ExpectGreeting(frames[0]);
    EXPECT_EQ(frames[1]["id"].asInt(), 21);
    EXPECT_EQ(frames[1]["json"]["Paras"][0].asString(), "Corvane");
    EXPECT_EQ(frames[1]["length"].asInt(), 4 + frames[1]["text_length"].asInt());
    ExpectGoodbye(frames[2]);
  }
}

TEST_F(VeskNoteExchangeTest, ActionsAndMessagesGoBetweenGreetingAndGoodbye) {
  FakeWhiteboard fake("1", 3);
  const uint16_t port = fake.Port();
  ASSERT_NE(port, 0);
  manager_->SetVeskNotePortForTesting(port);
  EXPECT_TRUE(manager_->sendToVeskNoteWithAction(31, "C:/pictures/board 1.jpg"));
  EXPECT_TRUE(manager_->sendToVeskNoteWithAction(0, "ignored"));
  Json::Value body;
  body["files"].append("a.jpg");
  EXPECT_TRUE(manager_->SendFilesToVeskNote(44, body));
  const Json::Value record = fake.Record();
  ASSERT_EQ(record.size(), 3u);

  ASSERT_EQ(record[0].size(), 3u);
  ExpectGreeting(record[0][0]);
  EXPECT_EQ(record[0][1]["id"].asInt(), 31);
  EXPECT_EQ(record[0][1]["json"]["Paras"][0].asString(), "C:/pictures/board 1.jpg");
  ExpectGoodbye(record[0][2]);

  ASSERT_EQ(record[1].size(), 2u);  // action 0: only greeting and goodbye
  ExpectGreeting(record[1][0]);
  ExpectGoodbye(record[1][1]);

  ASSERT_EQ(record[2].size(), 3u);
  EXPECT_EQ(record[2][1]["id"].asInt(), 44);
  EXPECT_EQ(record[2][1]["json"], body);
}

TEST_F(VeskNoteExchangeTest, NoProgramRunningGivesTheFailureResults) {
  uint16_t port = 0;
  const int listener = loopback::ListenTcp(port);
  ::close(listener);  // a port nobody listens on
  manager_->SetVeskNotePortForTesting(port);
  EXPECT_EQ(manager_->CheckVeskNoteCanBeenUse(), 0);
  EXPECT_FALSE(manager_->sendToVeskNoteWithAction(31, "x"));
  EXPECT_FALSE(manager_->SendFilesToVeskNote(44, Json::Value()));
}

// The exchanges hand over picture paths: a listener of another user on the port gets nothing.
TEST_F(VeskNoteExchangeTest, AListenerOfAnotherUserGetsNoFrame) {
  if (!corvane::test::ForeignListener::Available()) {
    GTEST_SKIP() << "only root can run a listener as another user";
  }
  corvane::test::ForeignListener listener;
  ASSERT_NE(listener.Port(), 0);
  manager_->SetVeskNotePortForTesting(listener.Port());
  Json::Value body;
  body["files"].append("/home/老师/板书.jpg");
  EXPECT_FALSE(manager_->SendFilesToVeskNote(44, body));
  EXPECT_EQ(listener.BytesReceived(), 0) << "the foreign listener was sent frames";
}

// An answer whose length field is absurd, or that never comes, counts as "not usable" without
// waiting past the answer time.
TEST_F(VeskNoteExchangeTest, BadOrMissingAnswersCountAsNotUsable) {
  struct Case {
    const char* name;
    std::vector<uint8_t> answer;
  };
  const std::vector<Case> cases = {
      {"overlong length", {0xFF, 0xFF, 0xFF, 0x7F}},
      {"other id", {0x0F, 0, 0, 0, 19, 0, 0, 0, '{', '"', 'P', 'a', 'r', 'a', 's', '"', ':', '[', '"', '1', '"', ']', '}'}},
      {"silence", {}},
  };
  for (const Case& c : cases) {
    uint16_t port = 0;
    const int listener = loopback::ListenTcp(port);
    manager_->SetVeskNotePortForTesting(port);
    std::thread peer([&] {
      const int fd = ::accept(listener, nullptr, nullptr);
      loopback::SendAll(fd, c.answer);
      char buffer[4096];
      while (loopback::Readable(fd) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
      }
      ::close(fd);
    });
    EXPECT_EQ(manager_->CheckVeskNoteCanBeenUse(), 0) << c.name;
    peer.join();
    ::close(listener);
  }
}

}  // namespace
