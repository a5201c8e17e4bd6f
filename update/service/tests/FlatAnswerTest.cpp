#include <gtest/gtest.h>

#include "update/service/cloud/VeskUpdate.h"

namespace {

struct FlatAnswerCase {
  const char* name;
  std::string body;
  std::map<std::string, std::string> fields;
};

TEST(FlatAnswerTest, PiecesSplitAtCommasAndTheFirstColon) {
  const FlatAnswerCase cases[] = {
      {"compact object", R"({"hasUpdate":true,"name":"课件"})", {{"hasUpdate", "true"}, {"name", "课件"}}},
      {"url keeps its colon", R"({"downloadUrl":"https://h:8443/p"})", {{"downloadUrl", "https://h:8443/p"}}},
      {"first of a key wins", R"({"hasUpdate":false,"hasUpdate":true})", {{"hasUpdate", "false"}}},
      {"spaces stay", R"({"hasUpdate": true})", {{"hasUpdate", " true"}}},
      {"piece without colon", R"({"delta",x:1})", {{"delta", ""}, {"x", "1"}}},
      {"escapes trimmed at the ends", R"({\"a\":\"b\"})", {{"a", "b"}}},
      {"empty body", "", {{"", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VeskUpdate::ParseFlatAnswer(c.body), c.fields);
  }
}

}  // namespace
