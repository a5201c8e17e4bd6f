#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::vector<uint8_t>> Corpus() {
  std::vector<std::vector<uint8_t>> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(CORVANE_SOURCE_DIR "/libs/socket/tests/fuzz_corpus")) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Each seed with whole reads and with one byte at a time.
    for (uint8_t chunking : {0x00, 0xFF}) {
      std::vector<uint8_t> input{chunking};
      input.insert(input.end(), bytes.begin(), bytes.end());
      inputs.push_back(input);
    }
  }
  return inputs;
}

}  // namespace

// Without clang's libFuzzer, the fuzz target's entry point still runs over the seed corpus, over
// mutations of it and over random bytes, so the frame reader's bad-input paths run under the
// sanitizers in every build.
TEST(FrameReaderCorpusTest, SeedsMutationsAndRandomInputsEndCleanly) {
  const auto corpus = Corpus();
  ASSERT_GE(corpus.size(), 8u);
  for (const auto& input : corpus) LLVMFuzzerTestOneInput(input.data(), input.size());

  std::mt19937 random(20261213);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> input = corpus[random() % corpus.size()];
    const int flips = 1 + random() % 4;
    for (int i = 0; i < flips; ++i) {
      switch (random() % 3) {
        case 0:
          input[random() % input.size()] = static_cast<uint8_t>(random());
          break;
        case 1:
          input.resize(1 + random() % input.size());
          break;
        default:
          input.push_back(static_cast<uint8_t>(random()));
      }
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  for (int round = 0; round < 1000; ++round) {
    std::vector<uint8_t> input(1 + random() % 64);
    for (auto& byte : input) byte = static_cast<uint8_t>(random());
    // Keep the body lengths small now and then, so bodies get read too.
    if (input.size() > 3 && round % 2 == 0) input[2] = input[3] = 0;
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
}
