#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "libs/camera/tests/ScriptedUvcCamera.h"
#include "libs/camera/v4l2/UvcDescriptors.h"

namespace {

std::vector<uint8_t> UnitIds(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> ids;
  for (const auto& unit : UvcDescriptors::ExtensionUnits(bytes.data(), bytes.size())) ids.push_back(unit.unitId);
  return ids;
}

TEST(UvcDescriptorsTest, FindsExtensionUnitsOnlyInVideoControlInterfaces) {
  EXPECT_EQ(UnitIds(ScriptedUvcCamera::Descriptors()), (std::vector<uint8_t>{2, 4}))
      << "the streaming interface's format descriptor of the same subtype is no unit";
}

TEST(UvcDescriptorsTest, BadDescriptorsEndTheWalk) {
  const std::vector<uint8_t> good = ScriptedUvcCamera::Descriptors();
  // The second unit starts after the device (18), configuration (9), interface (9) and first unit (26).
  const std::size_t secondUnit = 18 + 9 + 9 + 26;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> units;
  };
  std::vector<Case> cases = {
      {"empty", {}, {}},
      {"cut inside the second unit", std::vector<uint8_t>(good.begin(), good.begin() + secondUnit + 10), {2}},
      {"a length of zero", good, {2}},
      {"a unit too short for its GUID", good, {2}},
      {"a length past the end", good, {2}},
  };
  cases[2].bytes[secondUnit] = 0;
  cases[3].bytes[secondUnit] = 12;
  cases[4].bytes[secondUnit] = 0xFF;
  for (const Case& c : cases) {
    // An exact copy, so that a read past its end is caught.
    const std::vector<uint8_t> bytes(c.bytes);
    EXPECT_EQ(UnitIds(bytes), c.units) << c.name;
  }
  EXPECT_TRUE(UvcDescriptors::ExtensionUnits(nullptr, 100).empty());
}

}  // namespace
