// The members of a command, read whatever the sender put there: a missing or wrong-typed member
// never throws and never changes what the caller holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "platform/json/JsonMembers.h"
#include "platform/json/JsonTextReader.h"

namespace {

constexpr uint64_t kUntouched = 424242;

Json::Value Command(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(JsonTextReader::Parse(text, value)) << text;
  return value;
}

struct NumberCase {
  const char* name;
  std::string command;
  bool read;
  uint64_t value;
};

void ExpectNumbers(const NumberCase* begin, const NumberCase* end,
                   bool (*reader)(const Json::Value&, const char*, uint64_t&)) {
  for (const NumberCase* c = begin; c != end; ++c) {
    uint64_t out = kUntouched;
    EXPECT_EQ(reader(Command(c->command), "n", out), c->read) << c->name;
    EXPECT_EQ(out, c->read ? c->value : kUntouched) << c->name;
  }
}

TEST(JsonMembersTest, TextIsReadOnlyFromAStringMember) {
  struct Case {
    const char* name;
    std::string command;
    bool read;
    std::string text;
  } cases[] = {
      {"a Chinese name", R"({"record_name":"第一课"})", true, "第一课"},
      {"an empty text", R"({"record_name":""})", true, ""},
      {"missing", R"({"other":"x"})", false, ""},
      {"a number", R"({"record_name":7})", false, ""},
      {"null", R"({"record_name":null})", false, ""},
      {"not an object", R"(["record_name"])", false, ""},
  };
  for (const Case& c : cases) {
    std::string out = "untouched";
    EXPECT_EQ(MemberText(Command(c.command), "record_name", out), c.read) << c.name;
    EXPECT_EQ(out, c.read ? c.text : "untouched") << c.name;
    EXPECT_EQ(MemberText(Command(c.command), "record_name"), c.text) << c.name;
  }
}

TEST(JsonMembersTest, UnsignedNumbersAreWholeNonNegativeNumbersOnly) {
  const NumberCase cases[] = {
      {"a size", R"({"n":1048576})", true, 1048576},
      {"zero", R"({"n":0})", true, 0},
      {"the largest", R"({"n":18446744073709551615})", true, UINT64_MAX},
      {"a whole fraction-free number", R"({"n":3.0})", true, 3},
      {"negative", R"({"n":-1})", false, 0},
      {"a fraction", R"({"n":2.5})", false, 0},
      {"decimal text", R"({"n":"12"})", false, 0},
      {"missing", R"({})", false, 0},
      {"not an object", R"([1])", false, 0},
  };
  ExpectNumbers(std::begin(cases), std::end(cases), MemberUInt64);
}

TEST(JsonMembersTest, DecimalTextIsDigitsOnlyUpToTheirLimit) {
  const NumberCase cases[] = {
      {"one digit", R"({"n":"0"})", true, 0},
      {"three digits", R"({"n":"255"})", true, 255},
      {"a leading zero", R"({"n":"007"})", true, 7},
      {"four digits", R"({"n":"1000"})", false, 0},
      {"empty", R"({"n":""})", false, 0},
      {"a sign", R"({"n":"+1"})", false, 0},
      {"a space", R"({"n":" 1"})", false, 0},
      {"full-width digits", R"({"n":"１２"})", false, 0},
      {"a JSON number", R"({"n":12})", false, 0},
      {"missing", R"({})", false, 0},
  };
  for (const NumberCase& c : cases) {
    uint64_t out = kUntouched;
    EXPECT_EQ(MemberDecimalText(Command(c.command), "n", 3, out), c.read) << c.name;
    EXPECT_EQ(out, c.read ? c.value : kUntouched) << c.name;
  }
  uint64_t out = kUntouched;
  EXPECT_FALSE(MemberDecimalText(Command(R"({"n":"99999999999999999999"})"), "n", 40, out)) << "past 64 bits";
  EXPECT_EQ(out, kUntouched);
}

TEST(JsonMembersTest, DecimalNumbersComeAsTextOrAsJsonNumbers) {
  const NumberCase cases[] = {
      {"text", R"({"n":"7993"})", true, 7993},
      {"a JSON number", R"({"n":7993})", true, 7993},
      {"nineteen digits", R"({"n":"9999999999999999999"})", true, 9999999999999999999ULL},
      {"twenty digits", R"({"n":"10000000000000000000"})", false, 0},
      {"a negative number", R"({"n":-5})", false, 0},
      {"a hexadecimal text", R"({"n":"0x10"})", false, 0},
      {"true", R"({"n":true})", false, 0},
      {"missing", R"({})", false, 0},
  };
  ExpectNumbers(std::begin(cases), std::end(cases), MemberDecimal);
}

}  // namespace
