#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "picture/image/tests/ExifSamples.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// In a buffer of exactly the input's size, so the sanitizer sees a read past its end.
void FuzzExactly(const std::vector<uint8_t>& input) {
  const std::vector<uint8_t> exact(input.begin(), input.end());
  LLVMFuzzerTestOneInput(exact.data(), exact.size());
}

// Without clang's libFuzzer, the fuzz target's entry point still runs over the exiftool samples,
// their mutations and random bytes, so the reader's bad-input paths run under the sanitizers in
// every build.
TEST(ExifInfoCorpusTest, SamplesMutationsAndRandomInputsEndCleanly) {
  std::vector<std::vector<uint8_t>> samples;
  for (const std::string& name : corvane::test::OrientationSampleNames()) {
    samples.push_back(corvane::test::ReadExifSample(name));
    ASSERT_FALSE(samples.back().empty()) << name;
    FuzzExactly(samples.back());
  }
  std::mt19937 random(20261214);
  for (int round = 0; round < 4000; ++round) {
    std::vector<uint8_t> input = samples[random() % samples.size()];
    const int changes = 1 + random() % 6;
    for (int i = 0; i < changes; ++i) {
      switch (random() % 4) {
        case 0:  // a byte of the EXIF block, where the offsets and counts are
          if (input.size() > 2) {
            input[2 + random() % std::min<size_t>(input.size() - 2, 400)] = static_cast<uint8_t>(random());
          }
          break;
        case 1:  // a 32-bit word near 2^32 in the EXIF block
          for (size_t at = 20 + random() % 380, k = 0; k < 4 && at + k < input.size(); ++k) {
            input[at + k] = k == 3 ? static_cast<uint8_t>(random()) : 0xFF;
          }
          break;
        case 2:
          input[random() % input.size()] = static_cast<uint8_t>(random());
          break;
        default:
          input.resize(1 + random() % input.size());
      }
    }
    FuzzExactly(input);
  }
  for (int round = 0; round < 1000; ++round) {
    std::vector<uint8_t> input(1 + random() % 96);
    for (auto& byte : input) byte = static_cast<uint8_t>(random());
    // Now and then a JPEG start, an APP1 marker and an "Exif" mark, so deeper paths get reached.
    if (input.size() > 20 && round % 2 == 0) {
      const uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x40, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
      std::copy(std::begin(head), std::end(head), input.begin());
      input[input.size() - 2] = 0xFF;
      input[input.size() - 1] = 0xD9;
    }
    FuzzExactly(input);
  }
}

}  // namespace
