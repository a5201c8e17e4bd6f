#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "media/MediaPlayer.h"
#include "media/RecorderServices.h"
#include "media/ZLRecorderActionProcessor.h"
#include "media/ZLVideoDisplay.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "platform/text/TextCodec.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

// Writes down what the handler asks of the servers; answers as the test sets.
class FakeServices : public RecorderServices {
 public:
  int StartVideoStreamServer() override { return Note("stream start"), streamStarts ? 0 : -1; }
  void StopVideoStreamServer() override { Note("stream stop"); }
  int StartRecordingReceiver(Ipv4Address phone, Ipv4Address local) override {
    return Note("receive " + phone.ToString() + " " + local.ToString()), 0;
  }
  bool StopRecordingReceiver(const std::string& name) override { return Note("save " + name), saves; }
  bool IsProcessRunning(const std::wstring& name) override {
    return Note("running? " + CommonUtils::WideToUtf8(name)), whiteboardRuns;
  }
  int CheckVeskNoteCanBeenUse() override { return whiteboardUsable; }
  bool sendToVeskNoteWithAction(int action, const std::string& text) override {
    return Note("whiteboard " + std::to_string(action) + " " + text), true;
  }

  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(calls_);
    return out;
  }

  bool streamStarts = true;
  bool saves = true;
  bool whiteboardRuns = false;
  int whiteboardUsable = 0;

 private:
  void Note(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

class FakeDisplay : public ZLVideoDisplay::Double {
 public:
  bool Start() override { return ++starts, starts_ok; }
  int PushStreamPacket(std::vector<uint8_t>, bool) override { return 1; }
  void SetCloseCallback(std::function<void()> callback) override { close = std::move(callback); }
  void quit() override { ++quits; }
  void SetRotation(int r) override { rotations.push_back(r); }

  bool starts_ok = true;
  int starts = 0;
  int quits = 0;
  std::vector<int> rotations;
  std::function<void()> close;
};

// Stands in for ffplay: notes the file it was given, then plays until stopped.
constexpr char kPlayerStub[] = "#!/bin/sh\nfor last; do :; done\necho \"$last\" >> \"$(dirname \"$0\")/played\"\n"
                               "exec /bin/sleep 60\n";

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A Chinese desktop's documents folder: every path below it is non-ASCII.
    ::setenv("XDG_DOCUMENTS_DIR", (corvane::test::TestRoot() + "/文档").c_str(), 1);
    Singleton<ApplicationSetting>::Instance()->Init();
    recorder_.UsePhone(phone_);
    recorder_.SetServices(&services_);
    recorder_.SetSaveWaitForTesting(20000);
    ZLVideoDisplay::SetDoubleForTesting(display_);
    std::wstring folder;
    recorder_.GetRecordDirectory(folder);
    folder_ = platform::TextCodec::WideToPath(folder);
    ASSERT_NE(folder_.native().find("/文档/"), std::string::npos) << folder_;
    fs::create_directories(folder_);
    stubFolder_ = fs::path(corvane::test::TestRoot()) / "stub";
    fs::create_directories(stubFolder_);
    std::ofstream(stubFolder_ / "ffplay") << kPlayerStub;
    fs::permissions(stubFolder_ / "ffplay", fs::perms::owner_all);
    Singleton<MediaPlayer>::Instance()->SetProgramForTesting((stubFolder_ / "ffplay").string());
  }
  void TearDown() override {
    Singleton<MediaPlayer>::Instance()->Stop();
    ZLVideoDisplay::SetDoubleForTesting(nullptr);
    // The recordings folder lies in the home all cases of the process share.
    fs::remove_all(folder_);
    fs::remove_all(stubFolder_);
  }

  void Send(const std::string& json) {
    recorder_.OnJsonCommand(MakeJsonCommand(json, "10.0.0.2"));
  }
  // The replies, as "how cmd" with the members other than act and cmd.
  std::vector<Json::Value> Replies(std::vector<std::string>* hows = nullptr) {
    std::vector<Json::Value> replies;
    for (const RecordingPhone::Sent& sent : phone_.Take()) {
      EXPECT_EQ(sent.destination, "10.0.0.2");
      EXPECT_EQ(sent.local, "10.0.0.1");
      EXPECT_EQ(sent.json["act"].asInt(), 7);
      if (hows != nullptr) {
        hows->push_back(sent.how);
      }
      replies.push_back(sent.json);
    }
    return replies;
  }
  void Plant(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Played() {
    std::vector<std::string> lines;
    std::ifstream in(stubFolder_ / "played");
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  RecordingPhone phone_;
  FakeServices services_;
  std::shared_ptr<FakeDisplay> display_ = std::make_shared<FakeDisplay>();
  ZLRecorderActionProcessor recorder_;
  fs::path folder_;
  fs::path stubFolder_;
};

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1500; ++i) {
    if (done()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

TEST_F(RecorderTest, TheViewStartsOnceAndStopsOnce) {
  Send(R"({"act": 7, "cmd": 1, "width": 720, "height": 1280, "rotation": 1})");
  Send(R"({"act": 7, "cmd": 1, "rotation": 2})");
  EXPECT_EQ(services_.Take(), std::vector<std::string>{"stream start"});
  EXPECT_EQ(display_->starts, 1);
  EXPECT_EQ(display_->rotations, std::vector<int>{1});
  std::vector<std::string> hows;
  auto replies = Replies(&hows);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["cmd"].asInt(), 1);
  EXPECT_TRUE(recorder_.IsViewing());

  Send(R"({"act": 7, "cmd": 3, "rotation": 3})");
  EXPECT_EQ(display_->rotations, (std::vector<int>{1, 3}));

  Send(R"({"act": 7, "cmd": 2})");
  Send(R"({"act": 7, "cmd": 2})");
  EXPECT_EQ(services_.Take(), std::vector<std::string>{"stream stop"});
  EXPECT_EQ(display_->quits, 1);
  hows.clear();
  replies = Replies(&hows);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["cmd"].asInt(), 2);
  EXPECT_EQ(hows[0], "async");
  EXPECT_FALSE(recorder_.IsViewing());
}

TEST_F(RecorderTest, ClosingTheWindowOrLosingThePhoneEndsTheViewWithCmd2) {
  const std::vector<std::pair<const char*, std::function<void()>>> endings = {
      {"close button", [this] { display_->close(); }},
      {"phone gone", [this] { recorder_.OnPhoneGone(); }},
  };
  for (const auto& ending : endings) {
    Send(R"({"act": 7, "cmd": 1, "rotation": 0})");
    ASSERT_TRUE(display_->close) << ending.first;
    Replies();
    services_.Take();
    ending.second();
    EXPECT_EQ(services_.Take(), std::vector<std::string>{"stream stop"}) << ending.first;
    const auto replies = Replies();
    ASSERT_EQ(replies.size(), 1u) << ending.first;
    EXPECT_EQ(replies[0]["cmd"].asInt(), 2) << ending.first;
    EXPECT_FALSE(recorder_.IsViewing()) << ending.first;
  }
}

TEST_F(RecorderTest, AViewThatCannotStartAnswersNothingAndCanBeTriedAgain) {
  struct Case {
    const char* name;
    bool streamStarts;
    bool displayStarts;
    std::vector<std::string> calls;
  } cases[] = {
      {"stream server fails", false, true, {"stream start"}},
      {"display fails", true, false, {"stream start", "stream stop"}},
  };
  for (const auto& c : cases) {
    services_.streamStarts = c.streamStarts;
    display_->starts_ok = c.displayStarts;
    Send(R"({"act": 7, "cmd": 1, "rotation": 0})");
    EXPECT_EQ(services_.Take(), c.calls) << c.name;
    EXPECT_TRUE(Replies().empty()) << c.name;
    EXPECT_FALSE(recorder_.IsViewing()) << c.name;
  }
  services_.streamStarts = true;
  display_->starts_ok = true;
  Send(R"({"act": 7, "cmd": 1, "rotation": 9})");
  EXPECT_EQ(Replies().size(), 1u);
  EXPECT_EQ(display_->rotations.back(), 9) << "the display takes any rotation outside 0-3 as upright";
}

TEST_F(RecorderTest, NamingTheRecordingAnswersWhetherItWasSaved) {
  struct Case {
    const char* command;
    bool saves;
    std::vector<std::string> calls;
    int result;
    const char* name;
  } cases[] = {
      {R"({"act": 7, "cmd": 5, "record_name": "a.mp4"})", true, {"save a.mp4"}, 1, "a.mp4"},
      {R"({"act": 7, "cmd": 5, "record_name": "b.mp4"})", false, {"save b.mp4"}, 2, "b.mp4"},
      {R"({"act": 7, "cmd": 5})", true, {}, 2, ""},
      {R"({"act": 7, "cmd": 5, "record_name": 17})", true, {}, 2, ""},
  };
  for (const auto& c : cases) {
    services_.saves = c.saves;
    Send(c.command);
    EXPECT_EQ(services_.Take(), c.calls) << c.command;
    const auto replies = Replies();
    ASSERT_EQ(replies.size(), 1u) << c.command;
    EXPECT_EQ(replies[0]["cmd"].asInt(), 25);
    EXPECT_EQ(replies[0]["result"].asInt(), c.result) << c.command;
    EXPECT_EQ(replies[0]["record_name"].asString(), c.name);
  }
}

TEST_F(RecorderTest, AnEmptyNameThrowsTheSavedRecordingAway) {
  Send(R"({"act": 7, "cmd": 4})");
  EXPECT_EQ(services_.Take(), std::vector<std::string>{"receive 10.0.0.2 10.0.0.1"});
  const fs::path saved = folder_ / "202612131845.mp4";
  const fs::path kept = folder_ / "kept.mp4";
  Plant(saved, "recording");
  Plant(kept, "older");
  // The save ends while the phone's cmd 5 already waits for it.
  std::thread saver([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    recorder_.OnRecordingSaved(saved.u8string());
  });
  Send(R"({"act": 7, "cmd": 5, "record_name": ""})");
  saver.join();
  EXPECT_FALSE(fs::exists(saved));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(Replies().empty());
  EXPECT_TRUE(services_.Take().empty());
}

TEST_F(RecorderTest, AnEmptyNameWithoutASaveDeletesNothing) {
  recorder_.SetSaveWaitForTesting(100);
  Plant(folder_ / "kept.mp4", "older");
  recorder_.OnRecordingSaved((folder_ / "kept.mp4").u8string());
  Send(R"({"act": 7, "cmd": 4})");  // a new recording: the earlier save is not its save
  Send(R"({"act": 7, "cmd": 5, "record_name": ""})");
  EXPECT_TRUE(fs::exists(folder_ / "kept.mp4"));
  EXPECT_TRUE(Replies().empty());
}

TEST_F(RecorderTest, DeletingTouchesOnlyPlainNamesInTheFolder) {
  const std::string outside = corvane::test::TestRoot() + "/outside.mp4";
  Plant(folder_ / "a.mp4", "a");
  Plant(folder_ / "课堂录像.mp4", "lesson");
  Plant(folder_.parent_path() / "x.mp4", "planted");
  Plant(folder_ / "a" / "b.mp4", "nested");
  Plant(outside, "outside");
  struct Case {
    std::string name;  // JSON
    int result;
  } cases[] = {
      {R"("a.mp4")", 1},
      {R"("a.mp4")", 0},
      {R"("课堂录像.mp4")", 1},
      {R"("课堂录像.mp4")", 0},
      {R"("../x.mp4")", 2},
      {R"("a/b.mp4")", 2},
      {"\"" + outside + "\"", 2},
      {R"("..")", 2},
      {R"("")", 2},
      {R"("x\u0000.mp4")", 2},
      {R"(["a.mp4"])", 2},
  };
  for (const auto& c : cases) {
    const std::string command = R"({"act": 7, "cmd": 7, "record_name": )" + c.name + "}";
    Send(command);
    const auto replies = Replies();
    ASSERT_EQ(replies.size(), 1u) << command;
    EXPECT_EQ(replies[0]["cmd"].asInt(), 27);
    EXPECT_EQ(replies[0]["result"].asInt(), c.result) << command;
  }
  Send(R"({"act": 7, "cmd": 7})");
  const auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["result"].asInt(), 2);
  EXPECT_EQ(Read(folder_.parent_path() / "x.mp4"), "planted");
  EXPECT_EQ(Read(folder_ / "a" / "b.mp4"), "nested");
  EXPECT_EQ(Read(outside), "outside");
  EXPECT_FALSE(fs::exists(folder_ / "课堂录像.mp4"));
}

TEST_F(RecorderTest, RenamingNeverReplacesOrLeavesTheFolder) {
  Plant(folder_ / "a.mp4", "a");
  Plant(folder_ / "b.mp4", "b");
  Plant(folder_ / "课堂录像.mp4", "lesson");
  Plant(folder_.parent_path() / "x.mp4", "planted");
  struct Case {
    const char* command;
    int result;
  } cases[] = {
      {R"({"act": 7, "cmd": 8, "record_name": "a.mp4", "new_name": "b.mp4"})", 2},
      {R"({"act": 7, "cmd": 8, "record_name": "a.mp4", "new_name": "../x.mp4"})", 2},
      {R"({"act": 7, "cmd": 8, "record_name": "../x.mp4", "new_name": "y.mp4"})", 2},
      {R"({"act": 7, "cmd": 8, "record_name": "a.mp4", "new_name": 5})", 2},
      {R"({"act": 7, "cmd": 8, "record_name": "a.mp4"})", 2},
      {R"({"act": 7, "cmd": 8, "record_name": "missing.mp4", "new_name": "c.mp4"})", 0},
      {R"({"act": 7, "cmd": 8, "record_name": "a.mp4", "new_name": "c.mp4"})", 1},
      {"{\"act\": 7, \"cmd\": 8, \"record_name\": \"c.mp4\", \"new_name\": \"\xE8\xAF\xBE\xFF.mp4\"}", 2},
      {R"({"act": 7, "cmd": 8, "record_name": "课堂录像.mp4", "new_name": "第二节 数学.mp4"})", 1},
  };
  for (const auto& c : cases) {
    Send(c.command);
    const auto replies = Replies();
    ASSERT_EQ(replies.size(), 1u) << c.command;
    EXPECT_EQ(replies[0]["cmd"].asInt(), 28);
    EXPECT_EQ(replies[0]["result"].asInt(), c.result) << c.command;
  }
  EXPECT_FALSE(fs::exists(folder_ / "a.mp4"));
  EXPECT_EQ(Read(folder_ / "c.mp4"), "a");
  EXPECT_EQ(Read(folder_ / "b.mp4"), "b");
  EXPECT_EQ(Read(folder_.parent_path() / "x.mp4"), "planted");
  EXPECT_FALSE(fs::exists(folder_ / "y.mp4"));
  EXPECT_FALSE(fs::exists(folder_ / "课堂录像.mp4"));
  EXPECT_EQ(Read(folder_ / "第二节 数学.mp4"), "lesson");
}

TEST_F(RecorderTest, PlayingAMissingOrBadNameAnswersResult0AndStartsNothing) {
  Plant(folder_.parent_path() / "x.mp4", "planted");
  for (const char* command : {R"({"act": 7, "cmd": 6, "record_name": "missing.mp4"})",
                              R"({"act": 7, "cmd": 6, "record_name": "../x.mp4"})",
                              R"({"act": 7, "cmd": 6, "record_name": 3})", R"({"act": 7, "cmd": 6})"}) {
    Send(command);
    const auto replies = Replies();
    ASSERT_EQ(replies.size(), 1u) << command;
    EXPECT_EQ(replies[0]["cmd"].asInt(), 26);
    EXPECT_EQ(replies[0]["result"].asInt(), 0) << command;
  }
  EXPECT_TRUE(services_.Take().empty());
  EXPECT_FALSE(Singleton<MediaPlayer>::Instance()->IsPlaying());
}

TEST_F(RecorderTest, ARecordingPlaysInTheWhiteboardWhenItCanTakeItElseInThePlayer) {
  Plant(folder_ / "课堂录像.mp4", "a");
  const std::string path = (folder_ / "课堂录像.mp4").native();
  struct Case {
    const char* name;
    bool runs;
    int usable;
    std::vector<std::string> calls;
    bool player;
  } cases[] = {
      {"whiteboard takes it", true, 1, {"running? VeskNote.exe", "whiteboard 60 " + path}, false},
      {"whiteboard busy", true, 0, {"running? VeskNote.exe"}, true},
      {"no whiteboard", false, 1, {"running? VeskNote.exe"}, true},
  };
  for (const auto& c : cases) {
    services_.whiteboardRuns = c.runs;
    services_.whiteboardUsable = c.usable;
    Send(R"({"act": 7, "cmd": 6, "record_name": "课堂录像.mp4"})");
    EXPECT_TRUE(Replies().empty()) << c.name;
    EXPECT_EQ(services_.Take(), c.calls) << c.name;
    EXPECT_EQ(Singleton<MediaPlayer>::Instance()->IsPlaying(), c.player) << c.name;
    if (c.player) {
      ASSERT_TRUE(WaitFor([&] { return !Played().empty(); })) << c.name;
      EXPECT_EQ(Played().back(), path);
      Send(R"({"act": 7, "cmd": 9})");
      EXPECT_FALSE(Singleton<MediaPlayer>::Instance()->IsPlaying()) << c.name;
      fs::remove(stubFolder_ / "played");
    }
  }
}

TEST_F(RecorderTest, TheListShowsRecordingsUntilAllAreDeleted) {
  Plant(folder_ / "课堂录像.mp4", std::string(500, 'a'));
  Plant(folder_ / "notes.txt", "n");
  Plant(folder_ / "bad\xFF.mp4", "no UTF-8 name: the phone could not name it back");
  Send(R"({"act": 7, "cmd": 11})");
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["cmd"].asInt(), 31);
  ASSERT_EQ(replies[0]["record_list"].size(), 1u);
  EXPECT_EQ(replies[0]["record_list"][0]["record_name"].asString(), "课堂录像.mp4");
  EXPECT_EQ(replies[0]["record_list"][0]["record_size"].asString(), "500B");
  EXPECT_EQ(replies[0]["record_list"][0]["record_time"].asString().size(), 10u);

  Send(R"({"act": 7, "cmd": 10})");
  EXPECT_TRUE(Replies().empty());
  EXPECT_FALSE(fs::exists(folder_));
  Send(R"({"act": 7, "cmd": 11})");
  replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["cmd"].asInt(), 31);
  EXPECT_FALSE(replies[0].isMember("record_list"));
}

TEST_F(RecorderTest, UnknownCmdsAnswerNothing) {
  for (const char* command : {R"({"act": 7, "cmd": 12})", R"({"act": 7, "cmd": 0})", R"({"act": 7, "cmd": "1"})"}) {
    Send(command);
  }
  EXPECT_TRUE(Replies().empty());
  EXPECT_TRUE(services_.Take().empty());
  EXPECT_EQ(display_->starts, 0);
}

}  // namespace
