#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "phone/features/fileaction/PhoneFilePath.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "picture/show/PictureShowEventBaseClass.h"
#include "picture/show/ZLPictureShowHandler.h"
#include "tests/support/Waiting.h"

namespace {

// What the handler asked of the picture-show windows, one line per call.
struct ShowRecord {
  std::vector<std::string> calls;
  bool answer = true;
  PictureShowEventBaseClass* receiver = nullptr;

  ZLPictureShowHandler::Show Make() {
    ZLPictureShowHandler::Show s;
    s.createTemplate = [this](const std::string& layout, const std::u16string& mainTitle,
                              const std::u16string& fullTitle) {
      calls.push_back("template " + layout + (mainTitle.empty() || fullTitle.empty() ? " untitled" : ""));
      return answer;
    };
    // Any file is a photo.
    s.readPhoto = [](const std::filesystem::path&, int) { return QImage(8, 6, QImage::Format_RGB32); };
    s.addPicture = [this](const QImage&, const std::filesystem::path& path, int position) {
      calls.push_back("add " + path.u8string() + " " + std::to_string(position));
      return answer;
    };
    s.requestFullPicture = [this](int position) {
      calls.push_back("full " + std::to_string(position));
      return answer;
    };
    s.closeAllWindows = [this] { calls.push_back("close all"); };
    s.closeFullPicture = [this] { calls.push_back("close full"); };
    s.setMedal = [this](int position, int medal) {
      calls.push_back("medal " + std::to_string(position) + " " + std::to_string(medal));
    };
    s.clearAnnotation = [this] { calls.push_back("clear"); };
    s.setPenColor = [this](uint32_t color) { calls.push_back("colour " + std::to_string(color)); };
    s.setEventReceiver = [this](PictureShowEventBaseClass* receiver) { this->receiver = receiver; };
    return s;
  }
};

struct WhiteboardRecord {
  bool running = true;
  int type = 2;
  std::vector<Json::Value> messages;
  std::vector<int> ids;

  ZLPictureShowHandler::Whiteboard Make() {
    ZLPictureShowHandler::Whiteboard w;
    w.isRunning = [this] { return running; };
    w.type = [this] { return type; };
    w.sendFiles = [this](int id, const Json::Value& message) {
      ids.push_back(id);
      messages.push_back(message);
      return true;
    };
    return w;
  }
};

Json::Value ParsedShowAnswer(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

class ZLPictureShowHandlerTest : public ::testing::Test {
 protected:
  ZLPictureShowHandlerTest() : handler_(show_.Make()) {
    // The receive folder comes from the settings.
    Singleton<ApplicationSetting>::Instance()->Init();
    handler_.UsePhone(phone_);
    handler_.UseWhiteboard(whiteboard_.Make());
  }

  int Command(const std::string& json) {
    const CommandPacket raw = MakeJsonPacket(json, "10.0.0.2");
    return handler_.ProcessJsonPacket(ZLJsonPacket(ZLJsonPacket::Parse(raw.Payload(), raw.Length()), raw));
  }

  std::vector<Json::Value> Answers() { return AnswersOf(phone_); }
  // The answers at `phone` once `count` have come: a photo's comes once it is decoded.
  static std::vector<Json::Value> AnswersOnceThere(RecordingPhone& phone, std::size_t count) {
    std::vector<Json::Value> answers;
    EXPECT_TRUE(corvane::test::PollUntil(
        [&] {
          for (Json::Value& answer : AnswersOf(phone)) {
            answers.push_back(std::move(answer));
          }
          return answers.size() >= count;
        },
        std::chrono::seconds(20)));
    return answers;
  }
  static std::vector<Json::Value> AnswersOf(RecordingPhone& phone) {
    std::vector<Json::Value> answers;
    for (const RecordingPhone::Sent& sent : phone.Take()) {
      EXPECT_EQ(sent.how, "sync");
      EXPECT_EQ(sent.destination, "10.0.0.2");
      EXPECT_EQ(sent.local, "10.0.0.1");
      answers.push_back(sent.json);
    }
    return answers;
  }

  static std::string PhotoPath(const std::string& device, const std::string& file) {
    return (PhoneFilePath::ReceiveRoot() / std::filesystem::u8path(device) / std::filesystem::u8path(file)).u8string();
  }

  ShowRecord show_;
  WhiteboardRecord whiteboard_;
  RecordingPhone phone_;
  ZLPictureShowHandler handler_;
};

struct ShowCommandCase {
  const char* name;
  const char* command;
  bool showAnswers;
  std::vector<std::string> calls;
  const char* answer;  // null: no answer
};

void PrintTo(const ShowCommandCase& c, std::ostream* os) { *os << c.name; }

class ZLPictureShowCommandTest : public ZLPictureShowHandlerTest, public ::testing::WithParamInterface<ShowCommandCase> {};

TEST_P(ZLPictureShowCommandTest, ReachesTheShowAndAnswersTheSender) {
  const ShowCommandCase& c = GetParam();
  show_.answer = c.showAnswers;
  EXPECT_EQ(Command(c.command), 1);
  EXPECT_EQ(show_.calls, c.calls);
  const std::vector<Json::Value> answers = Answers();
  if (c.answer == nullptr) {
    EXPECT_TRUE(answers.empty());
  } else {
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], ParsedShowAnswer(c.answer)) << answers[0].toStyledString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ZLPictureShowCommandTest,
    ::testing::Values(
        ShowCommandCase{"Start", R"({"act":9,"cmd":0,"opentype":0,"template":"0110"})", true, {"template 0110"},
                    R"({"act":9,"cmd":20,"result":true,"opentype":0})"},
        ShowCommandCase{"StartRefused", R"({"act":9,"cmd":0,"opentype":0,"template":"00000"})", false,
                    {"template 00000"}, R"({"act":9,"cmd":20,"result":false,"opentype":0})"},
        ShowCommandCase{"StartWithoutTemplate", R"({"act":9,"cmd":0})", false, {"template "},
                    R"({"act":9,"cmd":20,"result":false,"opentype":0})"},
        ShowCommandCase{"OpenFull", R"({"act":9,"cmd":2,"position":3})", true, {"full 3"},
                    R"({"act":9,"cmd":21,"result":true})"},
        ShowCommandCase{"OpenFullRefused", R"({"act":9,"cmd":2,"position":2})", false, {"full 2"},
                    R"({"act":9,"cmd":21,"result":false})"},
        ShowCommandCase{"CloseAll", R"({"act":9,"cmd":3})", true, {"close all"}, nullptr},
        ShowCommandCase{"CloseFull", R"({"act":9,"cmd":4})", true, {"close full"}, nullptr},
        ShowCommandCase{"Medal", R"({"act":9,"cmd":5,"position":2,"medal":2})", true, {"medal 2 2"}, nullptr},
        ShowCommandCase{"MedalPastTheLast", R"({"act":9,"cmd":5,"position":2,"medal":3})", true, {}, nullptr},
        ShowCommandCase{"NegativeMedal", R"({"act":9,"cmd":5,"position":1,"medal":-1})", true, {}, nullptr},
        ShowCommandCase{"Clear", R"({"act":9,"cmd":6})", true, {"clear"}, nullptr},
        // 0xRRGGBB arrives, 0x00BBGGRR goes to the pen: pure blue lands in the third byte.
        ShowCommandCase{"BluePen", R"({"act":9,"cmd":7,"color":255})", true, {"colour 16711680"}, nullptr},
        ShowCommandCase{"PenDropsTheHighByte", R"({"act":9,"cmd":7,"color":305419896})", true,
                    {"colour " + std::to_string(0x785634)}, nullptr},
        ShowCommandCase{"PenWithoutColour", R"({"act":9,"cmd":7,"color":"red"})", true, {"colour 0"}, nullptr},
        ShowCommandCase{"UnknownCmd", R"({"act":9,"cmd":9})", true, {}, nullptr}),
    [](const ::testing::TestParamInfo<ShowCommandCase>& info) { return std::string(info.param.name); });

TEST_F(ZLPictureShowHandlerTest, APhotoIsLookedForInItsPhonesFolderAndAnswered) {
  whiteboard_.running = false;
  Command(R"({"act":9,"cmd":0,"opentype":1,"template":"00"})");
  Answers();
  EXPECT_EQ(Command(R"({"act":9,"cmd":1,"deviceUUID":"设备-1","filename":"照片.jpg","position":2})"), 1);
  // Added to the show before it is answered.
  const std::vector<Json::Value> answers = AnswersOnceThere(phone_, 1);
  ASSERT_EQ(show_.calls.size(), 2u);
  EXPECT_EQ(show_.calls[1], "add " + PhotoPath("设备-1", "照片.jpg") + " 2");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], ParsedShowAnswer(R"({"act":9,"cmd":25,"result":true,"filename":"照片.jpg","position":2})"));
}

TEST_F(ZLPictureShowHandlerTest, APhotoHoldsNeitherThePacketWorkerNorTheCommandsAfterIt) {
  std::promise<void> decoded;
  const std::shared_future<void> release = decoded.get_future().share();
  ZLPictureShowHandler::Show show = show_.Make();
  // The first photo takes until the test lets it go; the second cannot be decoded.
  show.readPhoto = [release](const std::filesystem::path& path, int) {
    if (path.filename() != std::filesystem::u8path("一.jpg")) {
      return QImage();
    }
    release.wait();
    return QImage(8, 6, QImage::Format_RGB32);
  };
  RecordingPhone phone;
  ZLPictureShowHandler handler(std::move(show));
  handler.UsePhone(phone);
  auto packetWorker = std::async(std::launch::async, [&handler] {
    for (const char* json : {R"({"act":9,"cmd":0,"opentype":0,"template":"00"})",
                             R"({"act":9,"cmd":1,"deviceUUID":"设备","filename":"一.jpg","position":1})",
                             R"({"act":9,"cmd":1,"deviceUUID":"设备","filename":"二.jpg","position":2})",
                             R"({"act":9,"cmd":2,"position":1})"}) {
      const CommandPacket raw = MakeJsonPacket(json, "10.0.0.2");
      handler.OnJsonCommand(ZLJsonPacket(ZLJsonPacket::Parse(raw.Payload(), raw.Length()), raw));
    }
  });
  const bool returned = packetWorker.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the packet worker waited for a photo";
  // Everything but the photo still being decoded is answered: the command after it too.
  std::vector<std::string> answered;
  for (const Json::Value& answer : AnswersOnceThere(phone, 3)) {
    answered.push_back(Json::FastWriter().write(answer));
  }
  std::vector<std::string> expected;
  for (const char* answer : {R"({"act":9,"cmd":20,"result":true,"opentype":0})", R"({"act":9,"cmd":21,"result":true})",
                             R"({"act":9,"cmd":25,"result":false,"filename":"二.jpg","position":2})"}) {
    expected.push_back(Json::FastWriter().write(ParsedShowAnswer(answer)));
  }
  std::sort(answered.begin(), answered.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(answered, expected);
  decoded.set_value();
  packetWorker.get();
  EXPECT_EQ(AnswersOnceThere(phone, 1),
            std::vector<Json::Value>{
                ParsedShowAnswer(R"({"act":9,"cmd":25,"result":true,"filename":"一.jpg","position":1})")});
}

TEST_F(ZLPictureShowHandlerTest, ALaterPhotoForItsSlotOrANewShowAnswersAWaitingPhotoFalse) {
  struct Case {
    const char* name;
    const char* after;  // what the phone sends while the first photo is decoded
    std::vector<const char*> answers;
  };
  const Case cases[] = {
      {"another photo for its slot", R"({"act":9,"cmd":1,"deviceUUID":"设备","filename":"二.jpg","position":1})",
       {R"({"act":9,"cmd":25,"result":false,"filename":"一.jpg","position":1})",
        R"({"act":9,"cmd":25,"result":true,"filename":"二.jpg","position":1})"}},
      {"a new show", R"({"act":9,"cmd":0,"opentype":0,"template":"00"})",
       {R"({"act":9,"cmd":25,"result":false,"filename":"一.jpg","position":1})",
        R"({"act":9,"cmd":20,"result":true,"opentype":0})"}},
      {"the show closed", R"({"act":9,"cmd":3})",
       {R"({"act":9,"cmd":25,"result":false,"filename":"一.jpg","position":1})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::promise<void> decoded;
    const std::shared_future<void> release = decoded.get_future().share();
    ZLPictureShowHandler::Show show = show_.Make();
    show.readPhoto = [release](const std::filesystem::path& path, int) {
      if (path.filename() == std::filesystem::u8path("一.jpg")) {
        release.wait();
      }
      return QImage(8, 6, QImage::Format_RGB32);
    };
    RecordingPhone phone;
    ZLPictureShowHandler handler(std::move(show));
    handler.UsePhone(phone);
    for (const char* json : {R"({"act":9,"cmd":1,"deviceUUID":"设备","filename":"一.jpg","position":1})", c.after}) {
      const CommandPacket raw = MakeJsonPacket(json, "10.0.0.2");
      handler.ProcessJsonPacket(ZLJsonPacket(ZLJsonPacket::Parse(raw.Payload(), raw.Length()), raw));
    }
    std::vector<Json::Value> expected;
    for (const char* answer : c.answers) {
      expected.push_back(ParsedShowAnswer(answer));
    }
    EXPECT_EQ(AnswersOnceThere(phone, expected.size()), expected);
    // The first photo's decoding ends after: it goes nowhere.
    decoded.set_value();
  }
}

TEST_F(ZLPictureShowHandlerTest, APhotoNameLeavingTheReceiveFolderIsAnsweredFalse) {
  for (const char* command : {R"({"act":9,"cmd":1,"deviceUUID":"..","filename":"../../etc/hostname","position":1})",
                              R"({"act":9,"cmd":1,"deviceUUID":"设备","filename":"/etc/hostname","position":1})",
                              R"({"act":9,"cmd":1,"deviceUUID":"","filename":"..","position":1})"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Command(command), 1);
    EXPECT_TRUE(show_.calls.empty());
    const std::vector<Json::Value> answers = Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]["result"].asBool());
    EXPECT_EQ(answers[0]["cmd"].asInt(), 25);
  }
}

TEST_F(ZLPictureShowHandlerTest, APhotoWithoutNameIsIgnored) {
  EXPECT_EQ(Command(R"({"act":9,"cmd":1,"deviceUUID":"设备","position":1})"), 0);
  EXPECT_TRUE(show_.calls.empty());
  EXPECT_TRUE(Answers().empty());
}

TEST_F(ZLPictureShowHandlerTest, TheWhiteboardProgramGetsTheAnnouncedPhotosAsOneMessage) {
  Command(R"({"act":9,"cmd":0,"opentype":1,"template":"011"})");
  std::vector<Json::Value> answers = Answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], ParsedShowAnswer(R"({"act":9,"cmd":20,"result":true,"opentype":1})"));
  EXPECT_TRUE(show_.calls.empty());

  Command(R"({"act":9,"cmd":1,"deviceUUID":"设备","filename":"一.jpg","position":1})");
  Command(R"({"act":9,"cmd":1,"deviceUUID":"..","filename":"../../etc/hostname","position":2})");
  Command(R"({"act":9,"cmd":1,"deviceUUID":"设备","filename":"二.jpg","position":2})");
  EXPECT_TRUE(whiteboard_.messages.empty());
  Command(R"({"act":9,"cmd":1,"deviceUUID":"设备","filename":"三.jpg","position":3})");
  ASSERT_EQ(whiteboard_.messages.size(), 1u);
  EXPECT_EQ(whiteboard_.ids[0], ZLPictureShowHandler::kWhiteboardFilesMessage);
  const Json::Value& paras = whiteboard_.messages[0]["Paras"];
  ASSERT_EQ(paras.size(), 3u);
  EXPECT_EQ(paras[0]["src"].asString(), PhotoPath("设备", "一.jpg"));
  EXPECT_EQ(paras[1]["pos"].asInt(), 2);
  EXPECT_EQ(paras[2]["src"].asString(), PhotoPath("设备", "三.jpg"));
  EXPECT_TRUE(Answers().empty());
  EXPECT_TRUE(show_.calls.empty());

  // A further photo starts a new collection of the same count.
  Command(R"({"act":9,"cmd":1,"deviceUUID":"设备","filename":"四.jpg","position":1})");
  EXPECT_EQ(whiteboard_.messages.size(), 1u);
}

TEST_F(ZLPictureShowHandlerTest, AWhiteboardShowWithoutPhotosCollectsNothing) {
  Command(R"({"act":9,"cmd":0,"opentype":1,"template":""})");
  Answers();
  Command(R"({"act":9,"cmd":1,"deviceUUID":"设备","filename":"一.jpg","position":1})");
  EXPECT_TRUE(whiteboard_.messages.empty());
  EXPECT_TRUE(Answers().empty());
}

TEST_F(ZLPictureShowHandlerTest, WithoutAUsableWhiteboardProgramThePictureShowOpens) {
  struct Case {
    bool running;
    int type;
  };
  for (const Case& c : {Case{false, 2}, Case{true, 0}}) {
    whiteboard_.running = c.running;
    whiteboard_.type = c.type;
    show_.calls.clear();
    Command(R"({"act":9,"cmd":0,"opentype":1,"template":"011"})");
    EXPECT_EQ(show_.calls, std::vector<std::string>{"template 011"});
    const std::vector<Json::Value> answers = Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], ParsedShowAnswer(R"({"act":9,"cmd":20,"result":true,"opentype":0})"));
  }
}

TEST_F(ZLPictureShowHandlerTest, TheWindowsNoticesGoToTheLoggedInPhoneOnly) {
  Command(R"({"act":9,"cmd":0,"opentype":0,"template":"0"})");
  Answers();
  ASSERT_NE(show_.receiver, nullptr);
  phone_.phoneIp = "10.0.0.7";
  show_.receiver->OnFullPictureOpened(3);
  show_.receiver->OnFullPictureClosed();
  phone_.connected = false;
  show_.receiver->OnPictureShowClosed();
  const std::vector<RecordingPhone::Sent> sent = phone_.Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].destination, "10.0.0.7");
  EXPECT_EQ(sent[0].json, ParsedShowAnswer(R"({"act":9,"cmd":24,"position":3})"));
  EXPECT_EQ(sent[1].json, ParsedShowAnswer(R"({"act":9,"cmd":22})"));
}

}  // namespace
