#include <gtest/gtest.h>
#include <json/json.h>

#include <any>
#include <string>
#include <vector>

#include "companions/whiteboard/VNServerProtocolHandler.h"
#include "core/identity/MachineCode.h"
#include "core/notify/Singleton.h"
#include "tests/support/LogCapture.h"

using corvane::test::LogCapture;

namespace {

Json::Value ParsedBody(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
  return value;
}

Json::Value JsonOf(const char* text) { return ParsedBody(text); }

template <class T>
T PayloadOf(int id, const std::string& text) {
  const auto answer = VNServerProtocolHandler::HandleProtocol(id, text);
  EXPECT_TRUE(answer.has_value()) << id << " " << text;
  if (!answer) {
    return T();
  }
  EXPECT_EQ(answer->id, id);
  const T* value = std::any_cast<T>(&answer->payload);
  EXPECT_NE(value, nullptr) << id << " " << text;
  return value != nullptr ? *value : T();
}

TEST(VNServerProtocolHandlerTest, ThumbnailRequestBodies) {
  struct Case {
    const char* name;
    int width, height, first, last;
    const char* expected;
  } cases[] = {
      {"program's size, all slides", 0, 0, -1, -1, R"({"SizeInfo":null,"Slides":[-1]})"},
      {"first slide", 0, 0, 1, 1, R"({"SizeInfo":null,"Slides":[1]})"},
      {"a range", 0, 0, 2, 4, R"({"SizeInfo":null,"Slides":[2,3,4]})"},
      {"width only", 320, 0, 1, 1, R"({"SizeInfo":{"Widths":[320]},"Slides":[1]})"},
      {"both sizes", 320, 240, 1, 1, R"({"SizeInfo":{"Widths":[320],"Heights":[240]},"Slides":[1]})"},
      {"first after last", 0, 0, 4, 2, R"({"SizeInfo":null,"Slides":null})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsedBody(VNServerProtocolHandler::ThumbnailBody(c.width, c.height, c.first, c.last)),
              JsonOf(c.expected))
        << c.name;
  }
}

TEST(VNServerProtocolHandlerTest, RequestBodies) {
  using H = VNServerProtocolHandler;
  struct Case {
    const char* name;
    std::string body;
    const char* expected;
  } cases[] = {
      {"handshake", H::HandshakeBody("a.b.c.d"), R"({"Paras":["Corvane","a.b.c.d"]})"},
      {"availability", H::AvailabilityBody(), R"({"Paras":["Corvane"]})"},
      {"insert file", H::InsertFileBody(L"/home/老师/课件.vnote"), R"({"Paras":["/home/老师/课件.vnote"]})"},
      {"file paths in order", H::FilePathsBody({L"/tmp/图一.png", L"/tmp/b.png"}),
       R"({"FilePaths":["/tmp/图一.png","/tmp/b.png"]})"},
      {"no file paths", H::FilePathsBody({}), R"({"FilePaths":[]})"},
      {"slide number", H::SlideNumberBody(7), R"({"Number":7})"},
      {"mode", H::ModeBody(3), R"({"Mode":3})"},
      {"param of mode 0 is the first value", H::ModeParamBody(0, 1, 9), R"({"Mode":0,"Param":1})"},
      {"param of mode 2 is the first value", H::ModeParamBody(2, 5, 9), R"({"Mode":2,"Param":5})"},
      {"param of mode 4 is the second value", H::ModeParamBody(4, 1, 9), R"({"Mode":4,"Param":9})"},
      {"mode 3 has no param", H::ModeParamBody(3, 1, 9), R"({"Mode":3})"},
      {"solutions", H::SolutionsBody(2, 1), R"({"Mode":2,"Index":1})"},
      {"answer", H::AnswerBody(1, 2, "甲"), R"({"Mode":1,"Index":2,"Answer":"甲"})"},
      {"sub-mode and index", H::SubModeIndexBody(1, 2, 3), R"({"Mode":1,"SubMode":2,"Index":3})"},
      {"sub-mode", H::SubModeBody(1, 0), R"({"Mode":1,"SubMode":0})"},
      {"id", H::IdBody(1, 42), R"({"Mode":1,"Id":42})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsedBody(c.body), JsonOf(c.expected)) << c.name;
  }
  EXPECT_TRUE(ParsedBody(H::SlideNumberBody(7))["Number"].isUInt());
}

TEST(VNServerProtocolHandlerTest, AvailabilityAnswers) {
  struct Case {
    const char* text;
    bool usable;
  } cases[] = {
      {R"({"Paras":["1"]})", true},  {R"({"Paras":["1","x"]})", true}, {R"({"Paras":["0"]})", false},
      {R"({"Paras":[1]})", false},   {R"({"Paras":[]})", false},       {R"({})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PayloadOf<bool>(20, c.text), c.usable) << c.text;
  }
}

TEST(VNServerProtocolHandlerTest, AnswerRecords) {
  const AppVersion version =
      PayloadOf<AppVersion>(3, R"({"Version":{"_Major":5,"_Minor":1,"_Build":8,"_Revision":55821}})");
  EXPECT_EQ(version, AppVersion(5, 1, 8, 55821));
  EXPECT_EQ(version.Text(), L"5.1.8.55821");
  EXPECT_TRUE(PayloadOf<AppVersion>(3, "{}").IsNull());

  const auto active = PayloadOf<VNServerProtocolHandler::ActiveParam>(
      52, R"({"FileId":"课件1","Version":{"_Major":3,"_Minor":2,"_Build":0,"_Revision":1}})");
  EXPECT_EQ(active.fileId, "课件1");
  EXPECT_EQ(active.version, AppVersion(3, 2, 0, 1));

  const auto size = PayloadOf<VNServerProtocolHandler::SizeParam>(50, R"({"Width":1920,"Height":1080})");
  EXPECT_EQ(size.width, 1920);
  EXPECT_EQ(size.height, 1080);

  const auto thumbnail = PayloadOf<VNServerProtocolHandler::ThumbnailParam>(46, R"({"FileId":"f","Path":"/缩略图"})");
  EXPECT_EQ(thumbnail.fileId, "f");
  EXPECT_EQ(thumbnail.path, "/缩略图");

  const auto quiz = PayloadOf<VNServerProtocolHandler::QuizState>(302, R"({"State":2,"Version":3})");
  EXPECT_EQ(quiz.state, 2);
  EXPECT_EQ(quiz.version, 3);

  const auto courseware = PayloadOf<CoursewareState>(81, R"({"State":1,"IsRemote":true})");
  EXPECT_EQ(courseware.state, 1);
  EXPECT_TRUE(courseware.isRemote);

  const auto info = PayloadOf<CoursewareInfo>(83, R"({"Token":"t0k","SlideId":"s","RemoteId":"r"})");
  EXPECT_EQ(info.remoteId, "r");
  EXPECT_EQ(info.slideId, "s");
  EXPECT_EQ(info.token, "t0k");

  EXPECT_EQ(PayloadOf<int>(54, R"({"SlideSum":12})"), 12);
  EXPECT_EQ(PayloadOf<int>(56, R"({"CurrentSlide":3})"), 3);
  EXPECT_EQ(PayloadOf<int>(58, R"({"State":2})"), 2);
  EXPECT_EQ(PayloadOf<int>(75, R"({"Number":7})"), 7);
  EXPECT_EQ(PayloadOf<int>(392, R"({"Max":30})"), 30);
  EXPECT_EQ(PayloadOf<int>(392, R"({})"), 0);
  EXPECT_TRUE(PayloadOf<bool>(68, R"({"State":true})"));
  EXPECT_FALSE(VNServerProtocolHandler::HandleProtocol(43, "{}")->payload.has_value());
}

TEST(VNServerProtocolHandlerTest, StudentAndSolutionLists) {
  LogCapture log;
  const auto students =
      PayloadOf<std::vector<StudentInfo>>(312, R"({"Students":[{"Id":"12","Name":"张三"},{"Id":"x12","Name":"李四"}]})");
  ASSERT_EQ(students.size(), 2u);
  EXPECT_EQ(students[0].id, 12);
  EXPECT_EQ(students[0].name, "张三");
  EXPECT_EQ(students[1].id, 0);
  EXPECT_EQ(students[1].name, "李四");
  EXPECT_TRUE(log.Contains("bad lexical cast"));

  const auto solutions = PayloadOf<std::vector<SolutionInfo>>(332, R"({"Solutions":[{"Id":"-3","Answer":"B"}]})");
  ASSERT_EQ(solutions.size(), 1u);
  EXPECT_EQ(solutions[0].id, -3);
  EXPECT_EQ(solutions[0].answer, "B");
  EXPECT_TRUE(PayloadOf<std::vector<StudentInfo>>(312, "{}").empty());
}

TEST(VNServerProtocolHandlerTest, StrToNumber) {
  struct Case {
    const char* text;
    int number;
    bool bad;
  } cases[] = {
      {"12", 12, false},          {"-7", -7, false},          {"+5", 5, false},
      {"2147483647", INT32_MAX, false}, {"-2147483648", INT32_MIN, false},
      {"x12", 0, true},           {"12x", 0, true},           {"", 0, true},
      {"-", 0, true},             {" 1", 0, true},            {"2147483648", 0, true},
      {"99999999999999999999999", 0, true},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(VNServerProtocolHandler::StrToNumber(c.text), c.number) << c.text;
    EXPECT_EQ(log.Contains("bad lexical cast"), c.bad) << c.text;
  }
}

TEST(VNServerProtocolHandlerTest, NormalizeFileId) {
  const std::string machine = Singleton<MachineCode>::Instance()->GetMachineCode();
  EXPECT_EQ(VNServerProtocolHandler::NormalizeFileId("Nothing"), machine + "Nothing");
  EXPECT_EQ(VNServerProtocolHandler::NormalizeFileId("Nothing2"), "Nothing2");
  EXPECT_EQ(VNServerProtocolHandler::NormalizeFileId("课件"), "课件");
  EXPECT_EQ(VNServerProtocolHandler::NormalizeFileId(""), "");
}

TEST(VNServerProtocolHandlerTest, UnreadableAnswersAreDroppedAndLogged) {
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {20, "not json"},
      {20, ""},
      {20, R"({"Paras":1})"},
      {20, "[1]"},
      {3, R"({"Version":5})"},
      {3, R"({"Version":{"_Major":"5"}})"},
      {50, R"({"Width":"wide"})"},
      {52, R"({"FileId":{},"Version":null})"},
      {58, R"({"State":1.5})"},
      {68, R"({"State":1})"},
      {81, R"({"IsRemote":"yes"})"},
      {83, R"({"Token":7})"},
      {312, R"({"Students":{"Id":"1"}})"},
      {312, R"({"Students":[3]})"},
      {312, R"({"Students":[{"Id":12}]})"},
      {332, R"({"Solutions":[{"Id":"1","Answer":2}]})"},
      {392, R"({"Max":[30]})"},
      {999, R"({"Max":30})"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(VNServerProtocolHandler::HandleProtocol(c.id, c.text).has_value()) << c.id << " " << c.text;
    EXPECT_TRUE(log.Contains("Receive VN Data id:" + std::to_string(c.id))) << c.text;
  }
}

TEST(VNServerProtocolHandlerTest, CloudTokenNeverReachesTheLog) {
  const char* texts[] = {R"({"Token":"s3cr3t-令牌","SlideId":"s","RemoteId":"r"})", R"({"Token":"s3cr3t-令牌",)"};
  for (const char* text : texts) {
    LogCapture log;
    VNServerProtocolHandler::HandleProtocol(83, text);
    for (const std::string& line : log.Lines()) {
      EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    }
  }
  LogCapture log;
  VNServerProtocolHandler::HandleProtocol(83, texts[0]);
  EXPECT_TRUE(log.Contains("(set)"));
}

}  // namespace
