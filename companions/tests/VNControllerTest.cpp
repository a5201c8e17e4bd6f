#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "companions/tests/WhiteboardPeer.h"
#include "companions/whiteboard/VNController.h"
#include "core/net/LocalFrame.h"
#include "core/notify/NotifyEvent.h"
#include "tests/support/ClosingListener.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/Waiting.h"

using corvane::test::LogCapture;

using corvane::test::RefusedPort;

namespace {

constexpr const char* kVersion5Answer =
    R"({"FileId":"课件","Version":{"_Major":5,"_Minor":1,"_Build":8,"_Revision":55821}})";
// A handshake answer of a program at protocol level 2.
constexpr const char* kProtocolAnswer = R"({"Version":{"_Major":3,"_Minor":1,"_Build":0,"_Revision":0}})";

Json::Value FrameJson(const std::optional<WhiteboardPeer::Frame>& frame) {
  Json::Value value;
  if (frame) {
    Json::Reader().parse(frame->text, value);
  }
  return value;
}

// What the link told the rest of the program, as lines ("state 2", "page 7", ...).
class OutwardRecord {
 public:
  VNController::Outward Make() {
    VNController::Outward outward;
    outward.setVnState = [this](int state) { Add("state " + std::to_string(state)); };
    outward.setCoursewareUploadSupport = [this](bool on) { Add(std::string("upload ") + (on ? "on" : "off")); };
    outward.receiveCoursewareInfo = [this](const CoursewareInfo& info) {
      Add("courseware " + info.remoteId + " " + info.slideId + " " + info.token + " for " +
          std::to_string(info.request));
    };
    outward.slidePage = [this](int page) { Add("page " + std::to_string(page)); };
    outward.slideStatus7 = [this] { Add("status 7"); };
    outward.remoteState = [this](int state) { Add("remote " + std::to_string(state)); };
    return outward;
  }

  void Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
    changed_.notify_all();
  }

  // Waits up to 10 s for `line`, and takes it with every line before it.
  bool Await(const std::string& line) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto found = [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); };
    if (!changed_.wait_for(lock, std::chrono::seconds(10), found)) {
      return false;
    }
    lines_.erase(lines_.begin(), std::find(lines_.begin(), lines_.end(), line) + 1);
    return true;
  }

  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

VNController::Timing ShortTiming() {
  VNController::Timing timing;
  timing.period = std::chrono::milliseconds(200);
  timing.guard = std::chrono::milliseconds(150);
  timing.answerWaitMs = 300;
  timing.thumbnailWaitMs = 300;
  return timing;
}

// For a case whose every question is answered: the bound then only ends a run gone wrong, so an
// answer that a loaded machine delivers late still counts.
VNController::Timing AnsweredTiming() {
  VNController::Timing timing = ShortTiming();
  timing.answerWaitMs = 10000;
  return timing;
}

class VNControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeController(ShortTiming()); }

  void MakeController(VNController::Timing timing) {
    ASSERT_NE(peer_.Port(), 0);
    vn_ = std::make_unique<VNController>(peer_.Port(), timing);
    vn_->UseOutward(record_.Make());
    ASSERT_TRUE(vn_->Start(1));
  }

  // Observing connects and greets with requests 1 and 21.
  void ObserveAndGreet() {
    vn_->StartObserving();
    ASSERT_TRUE(peer_.Accept());
    ASSERT_TRUE(peer_.NextFrameWithId(1));
    ASSERT_TRUE(peer_.NextFrameWithId(21));
  }

  // The link connects again after its connection broke, and greets.
  void ObserveAgain() {
    ASSERT_TRUE(peer_.Accept());
    ASSERT_TRUE(peer_.NextFrameWithId(1));
    ASSERT_TRUE(peer_.NextFrameWithId(21));
  }

  // An observed link that knows a version-5 program.
  void ObserveVersion5() {
    ObserveAndGreet();
    ASSERT_TRUE(peer_.Send(52, kVersion5Answer));
    ASSERT_TRUE(record_.Await("state 2"));
    ASSERT_TRUE(peer_.NextFrameWithId(80));
  }

  WhiteboardPeer peer_;
  OutwardRecord record_;
  std::unique_ptr<VNController> vn_;
};

TEST_F(VNControllerTest, ObservingGreetsOnOneConnection) {
  vn_->StartObserving();
  ASSERT_TRUE(peer_.Accept());
  const auto handshake = peer_.NextFrame();
  ASSERT_TRUE(handshake);
  EXPECT_EQ(handshake->id, 1);
  const Json::Value paras = FrameJson(handshake)["Paras"];
  ASSERT_EQ(paras.size(), 2u);
  EXPECT_EQ(paras[0].asString(), "Corvane");
  const std::string version = paras[1].asString();
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
  const auto availability = peer_.NextFrame();
  ASSERT_TRUE(availability);
  EXPECT_EQ(availability->id, 21);
  EXPECT_EQ(FrameJson(availability)["Paras"][0].asString(), "Corvane");

  vn_->StartObserving();
  EXPECT_TRUE(peer_.NextFrameWithId(1));
  EXPECT_TRUE(peer_.NextFrameWithId(21));
  EXPECT_FALSE(peer_.Pending(200)) << "a second connection was made";
}

TEST_F(VNControllerTest, HandshakeWithoutAnswerMeansVersion3AtLevel1) {
  EXPECT_EQ(vn_->GetProtocolLevel(), 0);
  // The link writes only once the program has accepted its connection.
  auto handshake = std::async(std::launch::async, [this] { return vn_->Handshake(); });
  ASSERT_TRUE(peer_.Accept());
  EXPECT_TRUE(handshake.get());
  EXPECT_EQ(vn_->GetProtocolLevel(), 1);
  EXPECT_EQ(vn_->GetVNMajorVersion(), 3);
  EXPECT_TRUE(peer_.NextFrameWithId(1));
  EXPECT_TRUE(vn_->Handshake()) << "a second handshake answers at once";
}

TEST_F(VNControllerTest, HandshakeAnsweredTakesTheProtocolVersion) {
  ASSERT_NO_FATAL_FAILURE(MakeController(AnsweredTiming()));
  auto handshake = std::async(std::launch::async, [this] { return vn_->Handshake(); });
  ASSERT_TRUE(peer_.Accept());
  ASSERT_TRUE(peer_.NextFrameWithId(1));
  ASSERT_TRUE(peer_.Send(3, kProtocolAnswer));
  EXPECT_TRUE(handshake.get());
  EXPECT_EQ(vn_->GetProtocolLevel(), 2);
  EXPECT_EQ(vn_->GetVNMajorVersion(), 0) << "an answering program is not taken for version 3";

  auto vn5 = std::async(std::launch::async, [this] { return vn_->IsVN5(); });
  ASSERT_TRUE(peer_.NextFrameWithId(51)) << "the program is asked for its version";
  ASSERT_TRUE(peer_.Send(52, kVersion5Answer));
  EXPECT_TRUE(vn5.get());
  EXPECT_EQ(vn_->GetVNMajorVersion(), 5);
}

// A caller woken by answer 52 goes on at once, to insert a file say, and the version the answer
// gave decides whether that is sent: the link must have taken the version in before it wakes the
// caller. The state it tells the viewers comes from the version it has taken in, so the caller's
// signal is looked at there.
TEST_F(VNControllerTest, AWaiterOfAnswer52WakesOnlyOnceItsVersionIsTakenIn) {
  struct Seen {
    std::promise<bool> wokenBeforeTheState;
    bool told = false;
  };
  auto waiter = std::make_shared<NotifyEvent>();
  auto seen = std::make_shared<Seen>();
  VNController::Outward outward;
  outward.setVnState = [waiter, seen](int state) {
    if (state == 2 && !seen->told) {
      seen->told = true;
      seen->wokenBeforeTheState.set_value(waiter->Wait(0));
    }
  };
  vn_->UseOutward(outward);
  ObserveAndGreet();
  vn_->AddReplyWaiter(52, waiter);
  auto woken = seen->wokenBeforeTheState.get_future();
  ASSERT_TRUE(peer_.Send(52, kVersion5Answer));
  ASSERT_EQ(woken.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the version was not told";
  EXPECT_FALSE(woken.get()) << "the waiter woke before the version was taken in";
  ASSERT_TRUE(waiter->Wait(10000));
  EXPECT_EQ(vn_->GetVNMajorVersion(), 5);
}

// The phone's "open in whiteboard" right after the link (re)connects: the availability check that
// learns the program's version is followed at once by the insert that the version lets through.
// Each round drops the connection, so the race between the woken caller and the link's thread
// gets its chance again.
TEST_F(VNControllerTest, AnInsertRightAfterEachConnectIsSent) {
  ASSERT_NO_FATAL_FAILURE(MakeController(AnsweredTiming()));
  for (int round = 0; round < 20; ++round) {
    auto inserted = std::async(std::launch::async, [this] {
      if (!vn_->IsVNAvailable()) {
        vn_->Handshake();
      }
      return vn_->IsVNAvailable() && vn_->InsertPictures({L"/tmp/板书一.png"});
    });
    ASSERT_TRUE(peer_.Accept()) << "round " << round;
    ASSERT_TRUE(peer_.NextFrameWithId(1)) << "round " << round;
    ASSERT_TRUE(peer_.Send(3, kProtocolAnswer));
    ASSERT_TRUE(peer_.NextFrameWithId(51)) << "round " << round;
    ASSERT_TRUE(peer_.Send(52, kVersion5Answer));
    ASSERT_TRUE(inserted.get()) << "round " << round << ": the insert was refused";
    ASSERT_TRUE(peer_.NextFrameWithId(66)) << "round " << round;
    // The link forgets the connection's versions before it connects again, on its one thread.
    peer_.CloseConnection();
    ASSERT_TRUE(peer_.Pending(10000)) << "round " << round << ": the link did not connect again";
  }
}

// Something on the phone's side handshakes while the picture viewers observe a version-5 program:
// what the link knows stays, whether the program answers the handshake or not, and the viewers
// are told no change.
TEST_F(VNControllerTest, AHandshakeOnAnObservedLinkKeepsTheVersionItKnows) {
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "answered" : "unanswered");
    vn_.reset();
    peer_.CloseConnection();
    ASSERT_NO_FATAL_FAILURE(MakeController(answered ? AnsweredTiming() : ShortTiming()));
    ASSERT_NO_FATAL_FAILURE(ObserveVersion5());
    auto handshake = std::async(std::launch::async, [this] { return vn_->Handshake(); });
    ASSERT_TRUE(peer_.NextFrameWithId(1));
    EXPECT_EQ(vn_->GetVNMajorVersion(), 5) << "while the answer is awaited";
    if (answered) {
      ASSERT_TRUE(peer_.Send(3, kProtocolAnswer));
    }
    ASSERT_TRUE(handshake.get());
    EXPECT_EQ(vn_->GetVNMajorVersion(), 5);
    EXPECT_EQ(vn_->GetProtocolLevel(), answered ? 2 : 1);
    ASSERT_TRUE(vn_->GoToSlideV5(2));
    EXPECT_TRUE(peer_.NextFrameWithId(75));
    for (const std::string& line : record_.Lines()) {
      EXPECT_EQ(line.rfind("state", 0), std::string::npos) << line;
    }
    vn_->StopObserving();
  }
}

TEST_F(VNControllerTest, Version52AnswerSetsTheStateAndStartsThePoll) {
  ObserveVersion5();
  EXPECT_EQ(vn_->GetVNType(), 2);
  EXPECT_TRUE(vn_->IsVN5());
  EXPECT_TRUE(peer_.NextFrameWithId(51));
  EXPECT_TRUE(peer_.NextFrameWithId(51)) << "the poll goes on";
}

TEST_F(VNControllerTest, DropClearsTheVersionAndTellsTheViewers) {
  ObserveVersion5();
  peer_.CloseConnection();
  EXPECT_TRUE(record_.Await("state 0"));
  EXPECT_TRUE(peer_.Accept()) << "a dropped link connects again";
}

TEST_F(VNControllerTest, AvailabilityAnswersAtLevel1) {
  ObserveAndGreet();
  ASSERT_TRUE(peer_.Send(20, R"({"Paras":["1"]})"));
  EXPECT_TRUE(record_.Await("state 1"));
  EXPECT_EQ(vn_->GetProtocolLevel(), 1);
  ASSERT_TRUE(peer_.Send(20, R"({"Paras":["0"]})"));
  EXPECT_TRUE(record_.Await("state 0")) << "a program that cannot be used is no program";
  EXPECT_EQ(vn_->GetVNType(), 0);
  EXPECT_TRUE(peer_.NextFrameWithId(21)) << "request 21 is asked again";
}

TEST_F(VNControllerTest, TwoWaitersForOneAnswer) {
  const auto send = [this] { return vn_->SendData(391, std::string()); };
  std::any shortOut;
  std::any longOut;
  auto longWait = std::async(std::launch::async, [&] { return vn_->SendAndWaitResponse(392, send, longOut, 10000); });
  ASSERT_TRUE(peer_.Accept());
  ASSERT_TRUE(peer_.NextFrameWithId(391));
  EXPECT_FALSE(vn_->SendAndWaitResponse(392, send, shortOut, 50)) << "nobody answered in time";
  ASSERT_TRUE(peer_.NextFrameWithId(391));
  ASSERT_TRUE(peer_.Send(392, R"({"Max":30})"));
  ASSERT_TRUE(longWait.get()) << "the other caller still waited for the answer";
  EXPECT_EQ(std::any_cast<int>(longOut), 30);

  auto first = std::make_shared<NotifyEvent>();
  auto second = std::make_shared<NotifyEvent>();
  vn_->AddReplyWaiter(392, first);
  vn_->AddReplyWaiter(392, second);
  ASSERT_TRUE(peer_.Send(392, R"({"Max":31})"));
  ASSERT_TRUE(first->Wait(10000));
  ASSERT_TRUE(second->Wait(10000));
  EXPECT_EQ(std::any_cast<int>(first->GetData()), 31);
  EXPECT_EQ(std::any_cast<int>(second->GetData()), 31);
}

TEST_F(VNControllerTest, Version3Operations) {
  auto handshake = std::async(std::launch::async, [this] { return vn_->Handshake(); });
  ASSERT_TRUE(peer_.Accept());
  ASSERT_TRUE(handshake.get());
  ASSERT_TRUE(peer_.NextFrameWithId(1));
  EXPECT_FALSE(vn_->InsertPictures({L"/tmp/图一.png", L"/tmp/图二.png"}));
  EXPECT_FALSE(vn_->GoToSlideV5(3));
  EXPECT_FALSE(vn_->SendRequest41V5());
  EXPECT_TRUE(vn_->InsertPictures({L"/tmp/图一.png"}));
  const auto insert = peer_.NextFrame();
  ASSERT_TRUE(insert);
  EXPECT_EQ(insert->id, 65) << "nothing was sent before";
  EXPECT_EQ(FrameJson(insert)["Paras"][0].asString(), "/tmp/图一.png");
  EXPECT_TRUE(vn_->SendRequest73());
  EXPECT_EQ(peer_.NextFrame()->id, 73);
}

TEST_F(VNControllerTest, Version5BlackboardPicturesTakeAnswer68) {
  ObserveVersion5();
  auto insert = std::async(std::launch::async,
                           [this] { return vn_->InsertBlackboardPictures({L"/tmp/板书.png", L"/tmp/b.png"}); });
  const auto request = peer_.NextFrameWithId(67);
  ASSERT_TRUE(request);
  EXPECT_EQ(FrameJson(request)["FilePaths"].size(), 2u);
  ASSERT_TRUE(peer_.Send(68, R"({"State":true})"));
  EXPECT_TRUE(insert.get());
  EXPECT_FALSE(vn_->InsertBlackboardPictures({L"/tmp/板书.png"})) << "no answer in time";
  EXPECT_TRUE(vn_->GoToSlideV5(4));
  EXPECT_EQ(FrameJson(peer_.NextFrameWithId(75))["Number"].asUInt(), 4u);
}

TEST_F(VNControllerTest, UnaskedAnswersReachTheirReceivers) {
  ObserveAndGreet();
  ASSERT_TRUE(peer_.Send(75, R"({"Number":7})"));
  EXPECT_TRUE(record_.Await("page 7"));
  ASSERT_TRUE(peer_.Send(43, "{}"));
  EXPECT_TRUE(record_.Await("status 7"));
  ASSERT_TRUE(peer_.Send(58, R"({"State":2})"));
  EXPECT_TRUE(record_.Await("remote 2"));

  auto asked = std::async(std::launch::async, [this] { return vn_->QueryRemoteState(); });
  ASSERT_TRUE(peer_.NextFrameWithId(57));
  ASSERT_TRUE(peer_.Send(58, R"({"State":3})"));
  EXPECT_EQ(asked.get(), 3);
  ASSERT_TRUE(peer_.Send(75, R"({"Number":8})"));
  ASSERT_TRUE(record_.Await("page 8"));
  const auto lines = record_.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "remote 3"), 0) << "an asked answer 58 is the asker's";
}

TEST_F(VNControllerTest, CloudTokenIsNeverLogged) {
  LogCapture log;
  ObserveVersion5();
  ASSERT_TRUE(peer_.Send(81, R"({"State":1,"IsRemote":true})"));
  EXPECT_TRUE(record_.Await("upload on"));
  const std::uint64_t request = vn_->RequestToken();
  ASSERT_TRUE(peer_.NextFrameWithId(82));
  ASSERT_TRUE(peer_.Send(83, R"({"Token":"tok-秘密","SlideId":"s1","RemoteId":"r1"})"));
  EXPECT_TRUE(record_.Await("courseware r1 s1 tok-秘密 for " + std::to_string(request)));
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find("tok-"), std::string::npos) << line;
  }
}

// A cloud token goes to the upload that asked for it: an answer 83 pairs only with a request 82
// written on the same connection, once, oldest first; any other is dropped.
TEST_F(VNControllerTest, ACloudTokenAnswersOnlyARequestSentOnItsConnection) {
  ObserveVersion5();
  LogCapture log;
  const std::string token = R"({"Token":"tok-令牌","SlideId":"s1","RemoteId":"r1"})";
  const auto dropped = [&log](long count) {
    return corvane::test::PollUntil([&] {
      const auto lines = log.Lines();
      return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
               return line.find("an answer 83 nobody asked for") != std::string::npos;
             }) == count;
    });
  };
  ASSERT_TRUE(peer_.Send(83, token));
  EXPECT_TRUE(dropped(1)) << "an answer before any request";

  const std::uint64_t first = vn_->RequestToken();
  const std::uint64_t second = vn_->RequestToken();
  ASSERT_TRUE(peer_.NextFrameWithId(82));
  ASSERT_TRUE(peer_.NextFrameWithId(82));
  ASSERT_TRUE(peer_.Send(83, token));
  EXPECT_TRUE(record_.Await("courseware r1 s1 tok-令牌 for " + std::to_string(first)));
  ASSERT_TRUE(peer_.Send(83, token));
  EXPECT_TRUE(record_.Await("courseware r1 s1 tok-令牌 for " + std::to_string(second)));
  ASSERT_TRUE(peer_.Send(83, token));
  EXPECT_TRUE(dropped(2)) << "a third answer to two requests";

  const std::uint64_t lost = vn_->RequestToken();
  ASSERT_TRUE(peer_.NextFrameWithId(82));
  peer_.CloseConnection();
  ObserveAgain();
  ASSERT_TRUE(peer_.Send(83, token));
  EXPECT_TRUE(dropped(3)) << "an answer on a new connection to a request of the old one";
  for (const std::string& line : record_.Lines()) {
    EXPECT_EQ(line.find("courseware"), std::string::npos) << line << " (request " << lost << " was lost)";
  }

  const std::uint64_t again = vn_->RequestToken();
  ASSERT_TRUE(peer_.NextFrameWithId(82));
  ASSERT_TRUE(peer_.Send(83, token));
  EXPECT_TRUE(record_.Await("courseware r1 s1 tok-令牌 for " + std::to_string(again)));
}

TEST_F(VNControllerTest, BadInputIsDroppedAndTheNextRequestWorks) {
  ObserveAndGreet();
  ASSERT_TRUE(peer_.Send(20, "{]")) << "not JSON";
  ASSERT_TRUE(peer_.Send(20, R"({"Paras":7})")) << "a member of the wrong type";
  ASSERT_TRUE(peer_.Send(999, R"({"a":1})")) << "an unknown id";
  ASSERT_TRUE(peer_.SendRaw(std::string(4, '\0'))) << "an empty frame";
  const auto queryMax = [this] {
    return std::async(std::launch::async, [this] {
      int value = 0;
      return vn_->QueryMax(value) ? value : -1;
    });
  };
  auto max = queryMax();
  ASSERT_TRUE(peer_.NextFrameWithId(391));
  ASSERT_TRUE(peer_.Send(392, R"({"Max":30})"));
  EXPECT_EQ(max.get(), 30);

  ASSERT_TRUE(peer_.SendRaw(std::string("\x02\x00\x00\x00zz", 6))) << "a length of 2 is out of step";
  ASSERT_TRUE(peer_.Accept()) << "the link connects again";
  // The new connection greets first: a query asked during the greeting belongs to the old link.
  ASSERT_TRUE(peer_.NextFrameWithId(1));
  ASSERT_TRUE(peer_.NextFrameWithId(21));
  auto again = queryMax();
  ASSERT_TRUE(peer_.NextFrameWithId(391));
  ASSERT_TRUE(peer_.Send(392, R"({"Max":12})"));
  EXPECT_EQ(again.get(), 12);
}

// The phone is told the version before the quiz program's own; a version with none before it is
// dropped as the answer it cannot be, and the next one counts again.
TEST_F(VNControllerTest, QuizVersionsAreToldOneLowerAndTheLowestIsDropped) {
  ASSERT_NO_FATAL_FAILURE(MakeController(AnsweredTiming()));
  struct Case {
    const char* version;
    bool taken;
    int told;
  } cases[] = {
      {"1", true, 0},
      {"-2147483648", false, 0},
      {"2147483647", true, std::numeric_limits<int>::max() - 1},
      {"-2147483647", true, std::numeric_limits<int>::min()},
  };
  bool first = true;
  for (const Case& c : cases) {
    auto query = std::async(std::launch::async, [this] {
      int state = -1;
      int version = 7;
      const bool taken = vn_->QueryQuizState(state, version);
      return std::make_pair(taken, version);
    });
    if (first) {
      ASSERT_TRUE(peer_.Accept());
      first = false;
    }
    ASSERT_TRUE(peer_.NextFrameWithId(301)) << c.version;
    ASSERT_TRUE(peer_.Send(302, std::string(R"({"State":2,"Version":)") + c.version + "}"));
    const auto [taken, version] = query.get();
    EXPECT_EQ(taken, c.taken) << c.version;
    EXPECT_EQ(version, c.taken ? c.told : 7) << c.version;
  }
}

TEST_F(VNControllerTest, SynchronousCallOnTheLinksThreadFailsAtOnce) {
  ObserveAndGreet();
  std::promise<bool> result;
  VNController::Outward outward;
  outward.slidePage = [this, &result](int) {
    int max = 0;
    result.set_value(vn_->QueryMax(max));
  };
  vn_->UseOutward(outward);
  LogCapture log;
  ASSERT_TRUE(peer_.Send(75, R"({"Number":1})"));
  EXPECT_FALSE(result.get_future().get());
  EXPECT_TRUE(log.Contains("cannot be awaited on the link's own thread"));
  vn_->UseOutward(VNController::Outward());
}

TEST(VNControllerRetryTest, ConnectFailuresWithinOneGuardRetryOnce) {
  RefusedPort refused;
  ASSERT_NE(refused.Port(), 0);
  VNController::Timing timing;
  timing.period = std::chrono::milliseconds(50);
  timing.guard = std::chrono::milliseconds(5000);
  LogCapture log;
  VNController vn(refused.Port(), timing);
  vn.Start(1);
  vn.StartObserving();
  const auto failures = [&log] {
    const auto lines = log.Lines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.find("Asynchronously connect to VN") != std::string::npos; });
  };
  for (int i = 0; i < 1000 && failures() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(failures(), 2) << "the first failure is retried once";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(failures(), 2) << "the second failure within the guard is not";
  vn.Stop();
}

// Another user squats on the whiteboard program's port and closes each connection at once, its
// answers already sent: the FIN_WAIT2 row its side leaves is listed under root. The link must not
// count it as the whiteboard program: no connect holds and none of its answers is taken.
TEST(VNControllerClosingListenerTest, ASquatterThatClosesAtOnceGetsNoConnectionAndNoAnswerTaken) {
  if (!corvane::test::ClosingListener::Available()) {
    GTEST_SKIP() << "only root can run a listener as another user in a network of the case's own";
  }
  CORVANE_CASE_IN_OWN_PROCESS();
  ASSERT_TRUE(corvane::test::EnterOwnNetwork());
  std::string answers;
  for (const auto& [id, text] : {std::pair<int, std::string>{81, R"({"State":1,"IsRemote":true})"},
                                 {83, R"({"Token":"tok-别人的","SlideId":"s1","RemoteId":"r1"})"}}) {
    const std::vector<char> frame = LocalFrame::Encode(id, text.data(), text.size());
    answers.append(frame.begin(), frame.end());
  }
  corvane::test::ClosingListener squatter(answers, VNController::kPort);
  ASSERT_EQ(squatter.Port(), VNController::kPort);
  LogCapture log;
  OutwardRecord record;
  VNController vn(VNController::kPort, ShortTiming());
  vn.UseOutward(record.Make());
  ASSERT_TRUE(vn.Start(1));
  constexpr int kAttempts = 20;
  for (int i = 0; i < kAttempts; ++i) {
    EXPECT_FALSE(vn.SyncConnect()) << "attempt " << i;
  }
  EXPECT_TRUE(squatter.AwaitClosed(kAttempts)) << "the attempts did not all reach the squatter";
  vn.Stop();
  EXPECT_FALSE(log.Contains("Receive VN Data")) << "an answer of the squatter was read";
  EXPECT_TRUE(record.Lines().empty()) << record.Lines().front();
}

}  // namespace
