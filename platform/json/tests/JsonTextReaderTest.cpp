// The one reader of outside JSON: texts too long, too deep or broken are refused without throwing.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/JsonTextReader.h"

namespace {

std::string NestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string NestedObjects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) {
    text += "{\"a\":";
  }
  return text + "0" + std::string(depth, '}');
}

TEST(JsonTextReaderTest, TextsAreReadOrRefusedWithoutThrowing) {
  const std::size_t limit = JsonTextReader::kMaxDepth;
  struct Case {
    const char* name;
    std::string text;
    bool read;
  };
  const Case cases[] = {
      {"a command", R"({"act":1,"cmd":4})", true},
      {"a comment", "{\"act\":1 /* from an old phone */}", true},
      {"arrays at the depth limit", NestedArrays(limit), true},
      {"arrays one past the limit", NestedArrays(limit + 1), false},
      {"objects one past the limit", NestedObjects(limit + 1), false},
      {"a 7992 header's worth of brackets", NestedArrays(65535 / 2), false},
      {"a megabyte of brackets", std::string(1 << 20, '['), false},
      {"longer than the bound", "\"" + std::string(JsonTextReader::kMaxBytes, 'x') + "\"", false},
      {"cut short", R"({"act":1,"cmd")", false},
      {"empty", "", false},
      {"not JSON", "\x01\x02\xff", false},
  };
  for (const Case& c : cases) {
    Json::Value value(Json::objectValue);
    bool read = false;
    EXPECT_NO_THROW(read = JsonTextReader::Parse(c.text, value)) << c.name;
    EXPECT_EQ(read, c.read) << c.name;
    if (!c.read) {
      EXPECT_TRUE(value.isNull()) << c.name;
    }
  }
}

TEST(JsonTextReaderTest, ATextIsReadAfreshAfterRefusedOnes) {
  Json::Value value;
  EXPECT_FALSE(JsonTextReader::Parse(NestedObjects(JsonTextReader::kMaxDepth + 1), value));
  EXPECT_FALSE(JsonTextReader::Parse(R"({"act":1,"cmd")", value));
  ASSERT_TRUE(JsonTextReader::Parse(R"({"act":2,"name":"王老师"})", value));
  Json::Value expected(Json::objectValue);
  expected["act"] = 2;
  expected["name"] = "\xe7\x8e\x8b\xe8\x80\x81\xe5\xb8\x88";
  EXPECT_EQ(value, expected);
}

TEST(JsonTextReaderTest, NullOrReversedRangesAreRefused) {
  const char text[] = "{}";
  Json::Value value;
  EXPECT_FALSE(JsonTextReader::Parse(nullptr, nullptr, value));
  EXPECT_FALSE(JsonTextReader::Parse(text + 2, text, value));
}

}  // namespace
