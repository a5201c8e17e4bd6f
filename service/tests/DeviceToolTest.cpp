#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/devices/DeviceTool.h"

namespace {

TEST(DeviceToolTest, SplitKeepsEmptyPiecesButNotAnEmptyRest) {
  using Pieces = std::vector<std::string>;
  const struct {
    const char* text;
    Pieces pieces;
  } cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"A;B", {"A", "B"}},
      {"A;", {"A"}},
      {";A", {"", "A"}},
      {"A;;B", {"A", "", "B"}},
      {";", {""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceTool::SplitString(c.text, ";"), c.pieces) << c.text;
  }
}

}  // namespace
