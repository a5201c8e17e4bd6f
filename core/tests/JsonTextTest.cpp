#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/utils/JsonText.h"

namespace {

TEST(JsonTextTest, StyledTextHasSortedIndentedMembers) {
  Json::Value value;
  value["uid"] = "g";
  value["act"] = 1;
  EXPECT_EQ(StyledJson(value), "{\n   \"act\" : 1,\n   \"uid\" : \"g\"\n}\n");
}

TEST(JsonTextTest, StyledTextCarriesNamesAsUtf8AndEscapesOnlyWhatJsonMust) {
  struct Case {
    const char* name;
    std::string text;
    std::string written;
    std::string readBack;
  };
  const std::vector<Case> cases = {
      {"a Chinese recording name", "课堂录像.mp4", "\"课堂录像.mp4\"", "课堂录像.mp4"},
      {"beyond the BMP", "\xF0\x9F\x98\x80 x", "\"\xF0\x9F\x98\x80 x\"", "\xF0\x9F\x98\x80 x"},
      {"control characters and quotes", "a\x01\"\\\n", R"("a\u0001\"\\\n")", "a\x01\"\\\n"},
      {"an escape spelt out by the phone", R"(\u8bfe \\u8bfe)", R"("\\u8bfe \\\\u8bfe")", R"(\u8bfe \\u8bfe)"},
      {"broken UTF-8", "a\xFF" "b", "\"a\xEF\xBF\xBD" "b\"", "a\xEF\xBF\xBD" "b"},
  };
  for (const Case& c : cases) {
    Json::Value value;
    value["record_name"] = c.text;
    const std::string styled = StyledJson(value);
    EXPECT_EQ(styled, "{\n   \"record_name\" : " + c.written + "\n}\n") << c.name;
    Json::Value read;
    ASSERT_TRUE(ParseJsonText(styled, read)) << c.name;
    EXPECT_EQ(read["record_name"].asString(), c.readBack) << c.name;
  }
}

// Every text sent to the phone reaches the log on one line, saying what it said.
TEST(JsonTextTest, LogTextIsOneLineThatReadsAsTheValue) {
  const std::vector<std::string> texts = {
      R"({"act":15,"cmd":1})",
      R"({"act":2,"cmd":1,"name":"\u738b\u8001\u5e08","list":[1,2.5,"x\ny",{"a":null}],"on":true})",
      R"({"act":1,"cmd":22,"password":"hunter2","nested":{"deep":[{"b":"\t"}]}})",
      "[]",
      "7",
  };
  for (const std::string& text : texts) {
    Json::Value value;
    ASSERT_TRUE(ParseJsonText(text, value)) << text;
    const std::pair<std::string, Json::Value> lines[] = {{RedactedTextForLog(StyledJson(value)), RedactedForLog(value)},
                                                         {OneLineJson(value), value}};
    for (const auto& [logged, says] : lines) {
      EXPECT_EQ(logged.find_first_of("\r\n"), std::string::npos) << logged;
      Json::Value read;
      ASSERT_TRUE(ParseJsonText(logged, read)) << logged;
      EXPECT_EQ(read, says) << logged;
    }
  }
  EXPECT_EQ(OneLineJson(Json::Value("王老师")), "\"王老师\"");
}

TEST(JsonTextTest, PasswordValuesNeverReachTheLogText) {
  Json::Value value;
  value["password"] = "hunter2";
  value["nested"]["password"] = "swordfish";
  value["empty"]["password"] = "";
  const std::string logged = RedactedForLog(value).toStyledString();
  EXPECT_EQ(logged.find("hunter2"), std::string::npos);
  EXPECT_EQ(logged.find("swordfish"), std::string::npos);
  EXPECT_NE(logged.find("(set)"), std::string::npos);
  EXPECT_NE(logged.find("(empty)"), std::string::npos);

  EXPECT_EQ(RedactedTextForLog(R"({"act":1})"), R"({"act":1})");
  EXPECT_EQ(RedactedTextForLog(R"({"password":"hunter2")").find("hunter2"), std::string::npos);
  EXPECT_EQ(RedactedTextForLog(R"({"password":"hunter2"})").find("hunter2"), std::string::npos);
}

TEST(JsonTextTest, AnyTextParsesOrIsRefusedWithoutThrowing) {
  struct Case {
    const char* name;
    std::string text;
    bool parsed;
  };
  const std::vector<Case> cases = {
      {"an object", R"({"cmd":1})", true},
      {"with a comment", "{\"cmd\":1 /* kept */}", true},
      {"cut off", R"({"cmd":)", false},
      {"not JSON", "hello", false},
      {"nested past the reader's depth", std::string(5000, '[') + std::string(5000, ']'), false},
  };
  for (const Case& c : cases) {
    Json::Value value(7);
    EXPECT_EQ(ParseJsonText(c.text, value), c.parsed) << c.name;
    if (!c.parsed) {
      EXPECT_TRUE(value.isNull()) << c.name;
    }
  }
}

}  // namespace
