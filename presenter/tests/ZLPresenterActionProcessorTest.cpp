#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <numeric>
#include <thread>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/identity/MD5.h"
#include "core/utils/JsonText.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "platform/automation/fake/FakePresentationApp.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

namespace {

using platform::automation::FakeDeck;

// The processor lives for the process, so its phone must too.
RecordingPhone& Phone() {
  static RecordingPhone* phone = new RecordingPhone();
  return *phone;
}

class ProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    processor_ = ZLPresenterActionProcessor::Instance();
    processor_->UsePhone(Phone());
    Phone().Take();
  }

  static FakeDeck Deck(int slides) {
    FakeDeck deck;
    deck.fullName = corvane::test::TestRoot() + "/lesson.pptx";
    deck.slideCount = slides;
    deck.endingSlide = slides;
    return deck;
  }

  // Runs one command from the phone and returns what was sent to it.
  std::vector<RecordingPhone::Sent> Run(const std::string& json) {
    CommandPacket raw = MakeJsonPacket(json, "10.0.0.2");
    Json::Value value;
    ParseJsonText(json, value);
    ZLJsonPacket packet(value, raw);
    processor_->ProcessJsonPacket(packet);
    return Phone().Take();
  }

  // The one message of that act 4 cmd in what was sent, leaving out the notices of slide changes
  // and show ends that the application's events may bring at any time.
  static Json::Value Only(const std::vector<RecordingPhone::Sent>& sent, int cmd) {
    Json::Value found;
    int count = 0;
    for (const RecordingPhone::Sent& s : sent) {
      bool notice = s.json["seq"] == 65535 && (s.json["status"] == 5 || s.json["status"] == 7);
      if (s.json["act"].asInt() == 4 && s.json["cmd"].asInt() == cmd && !notice) {
        found = s.json;
        ++count;
      }
    }
    EXPECT_EQ(count, 1) << "messages of cmd " << cmd;
    return found;
  }

  platform::automation::FakePresentationApp app_;
  ZLPresenterActionProcessor* processor_ = nullptr;
};

std::string ExpectedIdentity(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  uint64_t fileTime = (static_cast<uint64_t>(info.st_mtim.tv_sec) + 11644473600ULL) * 10000000ULL +
                      static_cast<uint64_t>(info.st_mtim.tv_nsec) / 100;
  int32_t high = static_cast<int32_t>(fileTime >> 32);
  int32_t low = static_cast<int32_t>(fileTime & 0xFFFFFFFFu);
  return MD5(path + std::to_string(high) + std::to_string(low)).ToString();
}

void WriteWithTime(const std::string& path, time_t seconds) {
  std::ofstream(path) << "slides " << seconds;
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(ProcessorTest, TheIdentityFollowsTheSavedFileAndStaysForAnUnsavedDeck) {
  FakeDeck deck = Deck(10);
  WriteWithTime(deck.fullName, 1700000000);
  app_.OpenDeck(deck);
  std::string first = ExpectedIdentity(deck.fullName);
  struct Step {
    const char* name;
    std::function<void()> action;
    std::string expected;
  };
  std::string rewritten;
  std::vector<Step> steps = {
      {"first look", [] {}, first},
      {"after a start and a stop", [this] { Run(R"({"act":4,"cmd":0,"startpage":1})"); Run(R"({"act":4,"cmd":1})"); },
       first},
      {"after the file was written again",
       [&] {
         WriteWithTime(deck.fullName, 1700000100);
         rewritten = ExpectedIdentity(deck.fullName);
         Run(R"({"act":4,"cmd":16})");  // resets the caches
       },
       ""},
      {"unsaved changes keep it",
       [&] {
         app_.MarkModified();
         Run(R"({"act":4,"cmd":16})");
       },
       ""},
  };
  for (Step& step : steps) {
    step.action();
    std::string expected = step.expected.empty() ? rewritten : step.expected;
    Json::Value info = Only(Run(R"({"act":4,"cmd":8,"seq":3})"), 21);
    EXPECT_EQ(info["fuid"].asString(), expected) << step.name;
    EXPECT_EQ(info["totalPage"].asInt(), 10) << step.name;
    EXPECT_EQ(info["name"].asString(), "lesson.pptx") << step.name;
    EXPECT_EQ(info["seq"].asInt(), 3) << step.name;
  }
  EXPECT_NE(first, rewritten);
}

TEST_F(ProcessorTest, SlideShowInformationGivesTheRangeInOrderAndAScaleOfOneForAFlatSlide) {
  struct Case {
    const char* name;
    int rangeType;
    int first;
    int last;
    float height;
    int rangeSize;
    std::vector<int> range;
    double scale;
  } cases[] = {
      {"all slides", 1, 1, 6, 540, 6, {1, 2, 3, 4, 5, 6}, 720.0 / 540},
      {"a range given backwards", 2, 5, 2, 540, 4, {2, 3, 4, 5}, 720.0 / 540},
      {"a slide of height 0", 2, 3, 3, 0, 1, {3}, 1.0},
  };
  for (const Case& c : cases) {
    FakeDeck deck = Deck(6);
    deck.rangeType = c.rangeType;
    deck.startingSlide = c.first;
    deck.endingSlide = c.last;
    deck.slideHeight = c.height;
    app_.OpenDeck(deck);
    Json::Value info = Only(Run(R"({"act":4,"cmd":16,"seq":"abc"})"), 20);
    EXPECT_EQ(info["status"].asInt(), 8) << c.name;
    EXPECT_EQ(info["rangeType"].asInt(), c.rangeType) << c.name;
    EXPECT_EQ(info["rangeSize"].asInt(), c.rangeSize) << c.name;
    std::vector<int> range;
    for (const Json::Value& slide : info["range"]) range.push_back(slide.asInt());
    EXPECT_EQ(range, c.range) << c.name;
    EXPECT_DOUBLE_EQ(info["slideScale"].asDouble(), c.scale) << c.name;
    EXPECT_EQ(info["errorcode1"].asInt(), 0) << c.name;
    EXPECT_EQ(info["seq"].asString(), "abc") << c.name;
  }
}

TEST_F(ProcessorTest, AShowOfSlidesThreeToSevenCountsFiveAndNeverReportsASlideBeyondThem) {
  FakeDeck deck = Deck(20);
  deck.rangeType = 2;
  deck.startingSlide = 3;
  deck.endingSlide = 7;
  app_.OpenDeck(deck);
  Json::Value started = Only(Run(R"({"act":4,"cmd":0,"startpage":3,"seq":1})"), 20);
  EXPECT_EQ(started["status"].asInt(), 1);
  EXPECT_EQ(processor_->GetShowSlideCount(), 5);
  EXPECT_EQ(processor_->GetSlideCount(), 20);
  EXPECT_EQ(processor_->GetCurrentSlideNum(), 1);
  for (int expected = 2; expected <= 5; ++expected) {
    Json::Value moved = Only(Run(R"({"act":4,"cmd":3})"), 20);
    EXPECT_EQ(moved["errorcode1"].asInt(), 0);
    EXPECT_EQ(moved["playAction"].asInt(), 2);
    EXPECT_EQ(moved["totalPage"].asInt(), 20);
    EXPECT_EQ(processor_->GetCurrentSlideNum(), expected);
  }
  Only(Run(R"({"act":4,"cmd":3})"), 20);  // past the last slide of the show: it ends
  EXPECT_LT(processor_->GetCurrentSlideNum(), 0);
  EXPECT_EQ(Only(Run(R"({"act":4,"cmd":3})"), 20)["errorcode1"].asInt(), -4) << "a move after the show ended";
}

TEST_F(ProcessorTest, ResponsesForNoPresentationAndForAFailedCallCarryNoPresentationState) {
  app_.OpenDeck(Deck(4));
  struct Case {
    int code;
    int errorCode;
  } cases[] = {{-2, -2147188160}, {-3, -3}};
  for (const Case& c : cases) {
    CommandPacket raw = MakeJsonPacket(R"({"act":4,"cmd":5,"seq":9})", "10.0.0.2");
    Json::Value value;
    ParseJsonText(R"({"act":4,"cmd":5,"seq":9})", value);
    Json::Value response;
    ParseJsonText(processor_->GenerateOperationResponseJsonString(ZLJsonPacket(value, raw), c.code, 0), response);
    EXPECT_EQ(response["status"].asInt(), 0) << c.code;
    EXPECT_EQ(response["name"].asString(), "") << c.code;
    EXPECT_EQ(response["fuid"].asString(), "") << c.code;
    EXPECT_EQ(response["currentPage"].asInt(), 0) << c.code;
    EXPECT_EQ(response["totalPage"].asInt(), 0) << c.code;
    EXPECT_EQ(response["errorCode"].asInt(), c.errorCode) << c.code;
    EXPECT_EQ(response["errorcode1"].asInt(), c.code) << c.code;
    EXPECT_EQ(response["seq"].asInt(), 9) << c.code;
  }
}

TEST_F(ProcessorTest, TheSlideShowAreaFitsTheSlideAndIsKeptWhenTheSlideHasNoHeight) {
  FakeDeck wide = Deck(3);
  wide.slideWidth = 960;
  wide.slideHeight = 540;
  app_.OpenDeck(wide);
  app_.SetShowWindowRect({0, 0, 1600, 1200});
  Json::Value size = Only(Run(R"({"act":4,"cmd":0,"startpage":1})"), 22);
  EXPECT_EQ(size["width"].asInt(), 1600);
  EXPECT_EQ(size["height"].asInt(), 900);
  FakeDeck flat = Deck(3);
  flat.slideHeight = 0;
  app_.OpenDeck(flat);  // the active presentation now has a slide of height 0
  EXPECT_EQ(processor_->UpdateSlideShowRect(), -1);
  RECT area;
  processor_->GetSlideShowRect(&area);
  EXPECT_EQ((std::vector<int>{area.left, area.top, area.right, area.bottom}), (std::vector<int>{0, 150, 1600, 1050}));
}

TEST_F(ProcessorTest, AStartThatFindsNoDeckSizesTheScreenBeforeAnyShowAndTheLastShowsAreaAfterOne) {
  // The processor keeps the last show's area for the process: here, no show was found yet.
  CORVANE_CASE_IN_OWN_PROCESS();
  app_.SetScreenSize(1366, 768);
  FakeDeck wide = Deck(3);
  wide.slideWidth = 960;
  wide.slideHeight = 540;
  struct Step {
    const char* name;
    std::function<void()> before;
    int code;
    int width;
    int height;
  } steps[] = {
      {"no deck open yet", [] {}, -2, 1366, 768},
      {"the deck opened", [&] {
         app_.OpenDeck(wide);
         app_.SetShowWindowRect({0, 0, 1600, 1200});
       }, 0, 1600, 900},
      {"the application gone", [&] { app_.Kill(); }, -2, 1600, 900},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.before();
    const std::vector<RecordingPhone::Sent> sent = Run(R"({"act":4,"cmd":0,"startpage":1})");
    EXPECT_EQ(Only(sent, 20)["errorcode1"].asInt(), step.code);
    const Json::Value size = Only(sent, 22);
    EXPECT_EQ((std::vector<int>{size["width"].asInt(), size["height"].asInt()}),
              (std::vector<int>{step.width, step.height}));
  }
}

TEST_F(ProcessorTest, BadMembersReadAsDefaultsAndEveryJumpIsAnswered) {
  app_.OpenDeck(Deck(10));
  Only(Run(R"({"act":4,"cmd":0,"startpage":{},"seq":[]})"), 20);
  ASSERT_TRUE(app_.ShowRunning());
  struct Case {
    const char* name;
    const char* command;
    int code;  // 0 done, -1 refused as outside the deck
  } cases[] = {
      {"beyond the deck", R"({"act":4,"cmd":4,"slide":11,"seq":7})", -1},
      {"before the first slide", R"({"act":4,"cmd":4,"slide":0,"seq":7})", -1},
      {"a negative slide", R"({"act":4,"cmd":4,"slide":-1,"seq":7})", -1},
      {"the current slide, shown already", R"({"act":4,"cmd":4,"slide":1,"seq":7})", 0},
      {"a huge number reads 0", R"({"act":4,"cmd":4,"slide":1e40,"seq":7})", -1},
      {"a jump", R"({"act":4,"cmd":4,"slide":4,"seq":7})", 0},
  };
  for (const Case& c : cases) {
    const Json::Value answer = Only(Run(c.command), 20);
    EXPECT_EQ(answer["errorcode1"].asInt(), c.code) << c.name;
    EXPECT_EQ(answer["playAction"].asInt(), 1) << c.name;
    EXPECT_EQ(answer["seq"].asInt(), 7) << c.name;
  }
  EXPECT_EQ(app_.ShowSlideIndex(), 4);
  // Members of the wrong type read as their defaults.
  EXPECT_EQ(Only(Run(R"({"act":4,"cmd":4,"slide":4,"seq":[]})"), 20)["seq"].asInt(), 0);
  Only(Run(R"({"act":4,"cmd":5,"state":{}})"), 20);  // black screen with an object state leaves it
  EXPECT_EQ(app_.ViewState(), 1);
}

TEST_F(ProcessorTest, AStepWhileNoShowRunsIsAnsweredWithTheLibrarysCode) {
  app_.OpenDeck(Deck(10));
  for (const char* command : {R"({"act":4,"cmd":2,"seq":3})", R"({"act":4,"cmd":3,"seq":3})"}) {
    const Json::Value answer = Only(Run(command), 20);
    EXPECT_EQ(answer["errorcode1"].asInt(), -4) << command;
    EXPECT_EQ(answer["playAction"].asInt(), 2) << command;
    EXPECT_EQ(answer["seq"].asInt(), 3) << command;
  }
  EXPECT_FALSE(app_.ShowRunning());
}

TEST_F(ProcessorTest, NextSlideAnswersDoneEvenWhenTheMoveFailed) {
  app_.OpenDeck(Deck(5));
  Run(R"({"act":4,"cmd":0,"startpage":2})");
  app_.FailNextCall(ppt::kViewNext, static_cast<int32_t>(0x80004005));
  std::vector<RecordingPhone::Sent> sent = Run(R"({"act":4,"cmd":3,"seq":4})");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].how, "async");
  EXPECT_EQ(sent[0].json["errorcode1"].asInt(), 0);
  EXPECT_EQ(sent[0].json["playAction"].asInt(), 2);
  EXPECT_EQ(sent[0].json["seq"].asInt(), 4);
}

TEST_F(ProcessorTest, AShowStartClosesThePictureWindowsThroughTheCloserStartUpGives) {
  int closed = 0;
  struct Case {
    const char* name;
    std::function<void()> closer;
    std::string command;
    int closed;
    int answer;
  } cases[] = {
      {"a WPS show", [&closed] { ++closed; }, R"({"act":4,"cmd":12})", 1, 24},
      {"a status query", [&closed] { ++closed; }, R"({"act":4,"cmd":18})", 0, 100},
      {"a WPS show without a closer", nullptr, R"({"act":4,"cmd":12})", 0, 24},
  };
  for (const Case& c : cases) {
    closed = 0;
    processor_->SetPictureWindowCloser(c.closer);
    const std::vector<RecordingPhone::Sent> sent = Run(c.command);
    EXPECT_EQ(closed, c.closed) << c.name;
    EXPECT_FALSE(Only(sent, c.answer).isNull()) << c.name;
  }
  processor_->SetPictureWindowCloser(nullptr);
}

TEST_F(ProcessorTest, WithoutAPresentationProgramTheShowQueryAnswersAtTheFirstTry) {
  app_.Uninstall();
  Run(R"({"act":4,"cmd":16})");  // lets go of the application an earlier case bound
  // A second try would keep the answer far beyond the bound this case waits for it.
  SlideLibraryWorker::Timing slow;
  slow.waitMs = 60000;
  slow.retryPauseMs = 30000;
  slow.retries = 1;
  processor_->SetLibraryTimingForTesting(slow);
  std::future<bool> showing = std::async(std::launch::async, [this] { return processor_->IsSlideShowing(); });
  const bool answered = showing.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  processor_->SetLibraryTimingForTesting(SlideLibraryWorker::Timing());
  EXPECT_TRUE(answered) << "the query was tried again";
  EXPECT_FALSE(showing.get());
}

}  // namespace

namespace {

TEST_F(ProcessorTest, ABusyApplicationIsAskedAgainAndThenAnswersItsFailure) {
  app_.OpenDeck(Deck(5));
  Only(Run(R"({"act":4,"cmd":0,"startpage":1})"), 20);
  // The tries are under test, not the pauses between them.
  SlideLibraryWorker::Timing quick;
  quick.retryPauseMs = 50;
  processor_->SetLibraryTimingForTesting(quick);
  app_.SetBusy(true);
  Json::Value busy = Only(Run(R"({"act":4,"cmd":5,"state":1,"seq":5})"), 20);
  app_.SetBusy(false);
  processor_->SetLibraryTimingForTesting(SlideLibraryWorker::Timing());
  // Every try fails with -3, the busy application's code, whether or not the show's begin event
  // has come yet: the phone's answer carries it, never -4 (no show).
  EXPECT_EQ(busy["errorcode1"].asInt(), -3);
  EXPECT_EQ(busy["errorCode"].asInt(), -3);
  EXPECT_EQ(busy["status"].asInt(), 0);
  EXPECT_EQ(busy["seq"].asInt(), 5);
  Json::Value after = Only(Run(R"({"act":4,"cmd":5,"state":1,"seq":6})"), 20);
  EXPECT_EQ(after["errorcode1"].asInt(), 0);
  EXPECT_EQ(after["status"].asInt(), 2);
}

}  // namespace

namespace {

TEST_F(ProcessorTest, AnOlderThumbnailRunEndingLateDoesNotStopANewerOne) {
  corvane::test::OffscreenApp();  // Qt's image plug-ins belong to the process's application object
  app_.OpenDeck(Deck(6));
  auto packet = [](const std::string& json) {
    Json::Value value;
    ParseJsonText(json, value);
    return ZLJsonPacket(value, MakeJsonPacket(json, "10.0.0.2"));
  };
  processor_->StartSlideShowWidthExtractThumbnailFile(
      packet(R"({"rectcount":1,"rect":{"width1":10,"height1":10},"startslide":1})"));
  processor_->StartSlideShowWidthExtractThumbnailFile(
      packet(R"({"rectcount":1,"rect":{"width1":20,"height1":20},"startslide":1,"thumbnailscount":0})"));
  std::string folder = processor_->GetSlideThumbnailsDirectory();
  auto made = [&](int size) {
    int count = 0;
    for (int slide = 1; slide <= 6; ++slide) {
      count += ::access((folder + ZLPresenterActionProcessor::ThumbnailFileName(slide, size, size)).c_str(), F_OK) == 0;
    }
    return count;
  };
  for (int i = 0; i < 300 && made(20) < 6; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(made(10), 6);
  EXPECT_EQ(made(20), 6) << "the newer run was stopped";
}

}  // namespace

namespace {

// A command as the phone link's packet worker hands it on.
ZLJsonPacket FromPhone(const std::string& json) {
  Json::Value value;
  ParseJsonText(json, value);
  return ZLJsonPacket(value, MakeJsonPacket(json, "10.0.0.2"));
}

TEST_F(ProcessorTest, CommandsForAHungApplicationHoldBackNoOtherFeatureAndAreAnsweredInOrder) {
  app_.OpenDeck(Deck(5));
  // The application hangs in the start's first call, as an office still starting does.
  app_.HangNextCall(std::chrono::seconds(3));
  const int asked = static_cast<int>(ZLPresenterActionProcessor::kWaitingCommands) + 8;
  processor_->OnJsonCommand(FromPhone(R"({"act":4,"cmd":0,"startpage":1,"seq":100})"));
  for (int seq = 0; seq < asked; ++seq) {
    processor_->OnJsonCommand(FromPhone(R"({"act":4,"cmd":8,"seq":)" + std::to_string(seq) + "}"));
  }
  // The packet worker is back for the phone's other commands while the application still hangs.
  std::vector<Json::Value> answers;
  const auto collect = [&answers] {
    for (const RecordingPhone::Sent& sent : Phone().Take()) {
      const Json::Value& json = sent.json;
      if (json["act"] == 4 && (json["cmd"] == 21 || (json["cmd"] == 20 && json["seq"] == 100))) {
        answers.push_back(json);
      }
    }
  };
  collect();
  EXPECT_TRUE(answers.empty()) << "answered before the application was: " << answers.size();

  // Then every command that found room is answered, in the order the phone sent them.
  EXPECT_TRUE(corvane::test::PollUntil([&] {
    collect();
    return answers.size() >= ZLPresenterActionProcessor::kWaitingCommands;  // the start's and all but one of the room's
  }, std::chrono::seconds(30)));
  processor_->OnJsonCommand(FromPhone(R"({"act":4,"cmd":8,"seq":999})"));
  EXPECT_TRUE(corvane::test::PollUntil([&] {
    collect();
    return !answers.empty() && answers.back()["seq"] == 999;
  }, std::chrono::seconds(30)));
  ASSERT_GE(answers.size(), 2u);
  EXPECT_EQ(answers[0]["cmd"].asInt(), 20);
  EXPECT_EQ(answers[0]["errorcode1"].asInt(), 0);
  EXPECT_EQ(answers[0]["status"].asInt(), 1);
  std::vector<int> seqs;
  for (size_t i = 1; i + 1 < answers.size(); ++i) seqs.push_back(answers[i]["seq"].asInt());
  std::vector<int> inOrder(seqs.size());
  std::iota(inOrder.begin(), inOrder.end(), 0);
  EXPECT_EQ(seqs, inOrder);
  // The hung start holds one place of the room, whether it ran yet or not; the rest were dropped.
  EXPECT_EQ(seqs.size(), ZLPresenterActionProcessor::kWaitingCommands - 1);
}

}  // namespace
