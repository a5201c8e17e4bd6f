#include <gtest/gtest.h>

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
