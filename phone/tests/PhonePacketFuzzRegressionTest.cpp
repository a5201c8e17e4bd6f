#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "phone/tests/fuzz/PhonePacketEntry.h"

namespace {

// The fuzzer's entry fed with the seed inputs and with random and mutated ones, for builds
// without libFuzzer.
TEST(PhonePacketFuzzRegressionTest, SeedsAndRandomInputsAreHarmless) {
  std::vector<std::vector<uint8_t>> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(CORVANE_SOURCE_DIR "/phone/tests/fuzz/corpus")) {
    std::ifstream file(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(seeds.empty());
  std::mt19937 random(2024);
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> input = seeds[i % seeds.size()];
    const int mutations = 1 + static_cast<int>(random() % 4);
    for (int m = 0; m < mutations; ++m) {
      switch (random() % 3) {
        case 0:
          if (!input.empty()) {
            input[random() % input.size()] = static_cast<uint8_t>(random());
          }
          break;
        case 1:
          input.resize(random() % (input.size() + 8), static_cast<uint8_t>(random()));
          break;
        default:
          input.insert(input.begin() + static_cast<long>(random() % (input.size() + 1)), static_cast<uint8_t>(random()));
          break;
      }
    }
    DispatchFuzzInput(input.data(), input.size());
  }
}

}  // namespace
