#include <gtest/gtest.h>
#include <json/json.h>

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "companions/doccamera/VeskCameraController.h"
#include "companions/doccamera/VeskCameraProtocolHandler.h"
#include "core/net/LocalFrame.h"
#include "core/tests/FramedPeer.h"
#include "tests/support/ClosingListener.h"
#include "tests/support/ForeignListener.h"
#include "tests/support/Hex.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/Waiting.h"

using corvane::test::FramedPeer;
using corvane::test::ForeignListener;
using corvane::test::Hex;
using corvane::test::LogCapture;
using corvane::test::PollUntil;
using corvane::test::RefusedPort;

namespace {

constexpr auto kCameraPeriod = std::chrono::milliseconds(100);

VeskCameraController::Timing ShortCameraTiming() {
  VeskCameraController::Timing timing;
  timing.period = kCameraPeriod;
  timing.answerWaitMs = 500;
  return timing;
}

struct CameraFrame {
  int id = -1;
  Json::Value body;
};

// The next frame the program sent to the document-camera program.
std::optional<CameraFrame> NextCameraFrame(FramedPeer& peer) {
  const auto line = peer.WaitFor("frame ");
  if (!line) {
    return std::nullopt;
  }
  std::string raw;
  const std::string hex = line->substr(6);
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    raw += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  }
  CameraFrame frame;
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  frame.id = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
  Json::Reader().parse(raw.substr(8), frame.body);
  return frame;
}

int CountCameraLines(LogCapture& log, const std::string& text) {
  const auto lines = log.Lines();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&text](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

// The states the link emitted, in order.
class CameraStateRecord {
 public:
  void Listen(VeskCameraController& camera) {
    QObject::connect(
        &camera, &VeskCameraController::stateChanged, &camera,
        [this](bool enabled) {
          std::lock_guard<std::mutex> lock(mutex_);
          states_.push_back(enabled);
          changed_.notify_all();
        },
        Qt::DirectConnection);
  }

  bool AwaitCount(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return states_.size() >= count; });
  }

  std::vector<bool> States() {
    std::lock_guard<std::mutex> lock(mutex_);
    return states_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> states_;
};

class VeskCameraControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Running());
    camera_ = std::make_unique<VeskCameraController>(peer_.Port(), ShortCameraTiming());
    camera_->Start(1);
  }
  void TearDown() override {
    if (camera_) {
      camera_->Stop();
    }
  }

  // A receiver listens and the link connects: the program greets the camera program.
  void ListenAndConnect() {
    record_.Listen(*camera_);
    camera_->AsynConnect();
    ASSERT_TRUE(peer_.WaitFor("accepted "));
    const auto greeting = NextCameraFrame(peer_);
    ASSERT_TRUE(greeting);
    ASSERT_EQ(greeting->id, 1);
  }

  void Answer(int id, const std::string& json) { ASSERT_TRUE(peer_.Command("frame " + std::to_string(id) + " " + Hex(json))); }

  std::future<bool> Insert(std::vector<std::wstring> paths) {
    return std::async(std::launch::async, [this, paths] { return camera_->InsertPictures(paths); });
  }

  FramedPeer peer_;
  std::unique_ptr<VeskCameraController> camera_;
  CameraStateRecord record_;
};

TEST_F(VeskCameraControllerTest, HandshakeAnswerAsksForTheVersion) {
  ListenAndConnect();
  Answer(2, "{}");
  const auto query = NextCameraFrame(peer_);
  ASSERT_TRUE(query);
  EXPECT_EQ(query->id, 11);
}

TEST_F(VeskCameraControllerTest, VersionAnswersEmitEachChangeOnce) {
  ListenAndConnect();
  Answer(12, R"({"AppVersion":{"_Major":5}})");
  ASSERT_TRUE(record_.AwaitCount(1));
  Answer(12, R"({"AppVersion":{"_Major":0}})");
  Answer(12, R"({"AppVersion":{"_Major":0}})");
  Answer(12, R"({"AppVersion":{"_Major":"5"}})");  // a major of the wrong type is dropped
  Answer(12, "not json");
  Answer(12, R"({"AppVersion":{"_Major":7}})");
  ASSERT_TRUE(record_.AwaitCount(3));
  EXPECT_EQ(record_.States(), (std::vector<bool>{true, false, true}));
}

TEST_F(VeskCameraControllerTest, BrokenConnectionDisablesTheLink) {
  ListenAndConnect();
  Answer(12, R"({"AppVersion":{"_Major":5}})");
  ASSERT_TRUE(record_.AwaitCount(1));
  ASSERT_TRUE(peer_.Command("close"));
  ASSERT_TRUE(record_.AwaitCount(2));
  EXPECT_EQ(record_.States(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(peer_.WaitFor("accepted ")) << "the link connects again";
}

TEST_F(VeskCameraControllerTest, TwoVersionAnswersWithinOneGuardScheduleOnePoll) {
  ListenAndConnect();
  Answer(12, R"({"AppVersion":{"_Major":5}})");
  Answer(12, R"({"AppVersion":{"_Major":5}})");
  const auto poll = NextCameraFrame(peer_);
  ASSERT_TRUE(poll);
  EXPECT_EQ(poll->id, 11);
  EXPECT_EQ(peer_.CountFor("frame ", kCameraPeriod * 5), 0) << "the second answer scheduled a poll of its own";
}

// What the camera program answers to a hand-over, and what the picture window learns.
struct InsertCase {
  const char* name;
  std::optional<std::string> answer;  // none: the program stays silent
  bool inserted;
};

TEST_F(VeskCameraControllerTest, InsertPicturesSendsThePathsAndReturnsTheVerdict) {
  const std::vector<InsertCase> cases = {
      {"taken", R"({"State":true})", true},
      {"refused", R"({"State":false})", false},
      {"silent", std::nullopt, false},
      {"not JSON", "State", false},
      {"a state of the wrong type", R"({"State":"true"})", false},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto inserted = Insert({L"/home/老师/板书 1.jpg", L"/tmp/b.png"});
    const auto frame = NextCameraFrame(peer_);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->id, 50);
    Json::Value paths(Json::arrayValue);
    paths.append("/home/老师/板书 1.jpg");
    paths.append("/tmp/b.png");
    EXPECT_EQ(frame->body["FilePaths"], paths);
    if (c.answer) {
      Answer(51, *c.answer);
    }
    EXPECT_EQ(inserted.get(), c.inserted);
  }
}

TEST_F(VeskCameraControllerTest, LateVerdictIsDroppedAndTheNextHandOverWorks) {
  LogCapture log;
  auto first = Insert({L"/tmp/a.png"});
  ASSERT_TRUE(NextCameraFrame(peer_));
  EXPECT_FALSE(first.get());
  Answer(51, R"({"State":true})");
  // Dropped once the link's thread is done with it, not merely once it has come.
  ASSERT_TRUE(PollUntil([&log] { return CountCameraLines(log, "no hand-over waiting for it dropped") == 1; }));
  auto second = Insert({L"/tmp/b.png"});
  ASSERT_TRUE(NextCameraFrame(peer_));
  Answer(51, R"({"State":false})");
  EXPECT_FALSE(second.get()) << "the late verdict of the first hand-over answered the second";
  auto third = Insert({L"/tmp/c.png"});
  ASSERT_TRUE(NextCameraFrame(peer_));
  Answer(51, R"({"State":true})");
  EXPECT_TRUE(third.get());
}

TEST_F(VeskCameraControllerTest, WithoutReceiverNoHandshakeNoPollButInsertWorks) {
  auto inserted = Insert({L"/tmp/a.png"});
  const auto frame = NextCameraFrame(peer_);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->id, 50) << "no handshake before the hand-over";
  Answer(51, R"({"State":true})");
  EXPECT_TRUE(inserted.get());
  Answer(12, R"({"AppVersion":{"_Major":5}})");
  EXPECT_EQ(peer_.CountFor("frame ", kCameraPeriod * 5), 0) << "no version poll";
}

// A link that connected while nobody listened greeted nobody: its first receiver has it greet the
// program, whose answer has it ask the version; a later receiver has it ask the version again.
TEST_F(VeskCameraControllerTest, AReceiverOfALinkThatConnectedUnheardHasItGreetTheProgram) {
  ASSERT_TRUE(camera_->SyncConnect());
  ASSERT_TRUE(peer_.WaitFor("accepted "));
  record_.Listen(*camera_);
  camera_->GreetOrAskVersion();
  const auto greeting = NextCameraFrame(peer_);
  ASSERT_TRUE(greeting);
  EXPECT_EQ(greeting->id, 1);
  Answer(2, "{}");
  const auto query = NextCameraFrame(peer_);
  ASSERT_TRUE(query);
  EXPECT_EQ(query->id, 11);
  camera_->GreetOrAskVersion();
  const auto again = NextCameraFrame(peer_);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, 11);
}

TEST_F(VeskCameraControllerTest, HandOverOnTheLinksThreadFailsAtOnce) {
  std::promise<bool> result;
  bool asked = false;  // only the I/O thread touches it
  QObject::connect(
      camera_.get(), &VeskCameraController::stateChanged, camera_.get(),
      [this, &result, &asked](bool) {
        if (!asked) {
          asked = true;
          result.set_value(camera_->InsertPictures({L"/tmp/a.png"}));
        }
      },
      Qt::DirectConnection);
  camera_->AsynConnect();
  ASSERT_TRUE(peer_.WaitFor("accepted "));
  Answer(12, R"({"AppVersion":{"_Major":5}})");
  EXPECT_FALSE(result.get_future().get());
}

TEST(VeskCameraHandshakeTest, CarriesTheProductNameAndFourNumbers) {
  struct VersionCase {
    const char* text;
    int numbers[4];
  };
  const VersionCase cases[] = {
      {"5.2.1", {5, 2, 1, 0}},
      {"5.2.1.33", {5, 2, 1, 33}},
      {"", {0, 0, 0, 0}},
      {"7,1-4", {7, 1, 4, 0}},
      {"3.x.9", {3, 0, 0, 0}},
      {"99999999999.1", {2147483647, 1, 0, 0}},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.text);
    Json::Value body;
    ASSERT_TRUE(Json::Reader().parse(VeskCameraProtocolHandler::BuildHandshake(ParsedVersion(c.text)), body));
    EXPECT_EQ(body["AppName"].asString(), "Corvane");
    const Json::Value& version = body["AppVersion"];
    EXPECT_EQ(version["_Major"].asInt(), c.numbers[0]);
    EXPECT_EQ(version["_Minor"].asInt(), c.numbers[1]);
    EXPECT_EQ(version["_Build"].asInt(), c.numbers[2]);
    EXPECT_EQ(version["_Revision"].asInt(), c.numbers[3]);
  }
}

// Connect failures: retried every period while a receiver listens, once per guard.
TEST(VeskCameraRetryTest, RetriesOnlyWhileAReceiverListens) {
  RefusedPort refused;
  ASSERT_NE(refused.Port(), 0);
  LogCapture log;
  VeskCameraController camera(refused.Port(), ShortCameraTiming());
  camera.Start(1);
  const auto attempts = [&log] { return CountCameraLines(log, "Asynchronously connect to Camera"); };
  camera.AsynConnect();
  ASSERT_TRUE(PollUntil([&log] { return CountCameraLines(log, "nothing listens on 127.0.0.1") == 1; }));
  std::this_thread::sleep_for(kCameraPeriod * 4);
  EXPECT_EQ(attempts(), 1) << "no receiver, no retry";

  CameraStateRecord record;
  record.Listen(camera);
  camera.AsynConnect();
  ASSERT_TRUE(PollUntil([&] { return attempts() == 3; }));
  std::this_thread::sleep_for(kCameraPeriod * 4);
  EXPECT_EQ(attempts(), 3) << "the failure within the guard is not retried";
  camera.Stop();
}

// The program hands picture paths over: a listener run by another user gets none.
TEST(VeskCameraForeignListenerTest, ListenerOfAnotherUserIsRefused) {
  if (!ForeignListener::Available()) {
    GTEST_SKIP() << "only root can run a listener as another user";
  }
  ForeignListener listener;
  ASSERT_NE(listener.Port(), 0);
  {
    VeskCameraController camera(listener.Port(), ShortCameraTiming());
    camera.Start(1);
    EXPECT_FALSE(camera.InsertPictures({L"/home/老师/秘密.jpg"}));
    camera.Stop();
  }
  EXPECT_EQ(listener.BytesReceived(), 0) << "the foreign listener was sent picture paths";
}

// Another user squats on the document-camera program's port and closes each connection at once,
// its answer already sent: the FIN_WAIT2 row its side leaves is listed under root. The link must
// not count it as connected, so that no picture path goes out, and take none of its answers.
TEST(VeskCameraForeignListenerTest, ASquatterThatClosesAtOnceGetsNoPathAndNoAnswerTaken) {
  if (!corvane::test::ClosingListener::Available()) {
    GTEST_SKIP() << "only root can run a listener as another user in a network of the case's own";
  }
  CORVANE_CASE_IN_OWN_PROCESS();
  ASSERT_TRUE(corvane::test::EnterOwnNetwork());
  const std::string answer = R"({"State":1})";
  const std::vector<char> frame = LocalFrame::Encode(51, answer.data(), answer.size());
  corvane::test::ClosingListener squatter(std::string(frame.begin(), frame.end()), VeskCameraController::kPort);
  ASSERT_EQ(squatter.Port(), VeskCameraController::kPort);
  LogCapture log;
  VeskCameraController camera(VeskCameraController::kPort, ShortCameraTiming());
  camera.Start(1);
  constexpr int kAttempts = 20;
  for (int i = 0; i < kAttempts; ++i) {
    EXPECT_FALSE(camera.InsertPictures({L"/home/老师/秘密.jpg"})) << "attempt " << i;
  }
  EXPECT_TRUE(squatter.AwaitClosed(kAttempts)) << "the attempts did not all reach the squatter";
  camera.Stop();
  EXPECT_FALSE(log.Contains("Receive Camera Data")) << "an answer of the squatter was read";
}

}  // namespace
