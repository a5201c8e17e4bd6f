// The board correction's cost per photo on the capture thread, against the camera's 100 ms frame
// interval, beside one plain pass over the same 15 MB frame (the conversion every photo makes).
#include <QImage>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/BenchRun.h"
#include "companions/boardcamera/BoardEyeCorrectorV2.h"

namespace {

constexpr int kWidth = 2592;
constexpr int kHeight = 1944;
constexpr double kFrameIntervalMs = 100;

std::vector<uint8_t> BenchFrame() {
  std::vector<uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 % 251);
  return frame;
}

// Bottom-up BGR to top-down RGB, as the frame callback converts a photo.
void PlainPass(const std::vector<uint8_t>& frame, std::vector<uint8_t>& rgb) {
  const std::size_t row = static_cast<std::size_t>(kWidth) * 3;
  for (int r = 0; r < kHeight; ++r) {
    const uint8_t* src = frame.data() + (kHeight - 1 - r) * row;
    uint8_t* dst = rgb.data() + r * row;
    for (int x = 0; x < kWidth; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
}

void BM_CorrectPhotoCost(benchmark::State& state) {
  CalibrateParamV2 calibration;
  calibration.values = {2592, 2592, 1296, 972, 0.05, -0.01};
  LocateParamV2 locate;
  locate.values = {1600.0 / 2592, 0, 0, 0, 920.0 / 1944, 0, 0, 0, 1};
  BoardEyeCorrectorV2 corrector(calibration, locate);
  if (!corrector.IsInitialized()) {
    state.SkipWithError("the board-eye library did not load");
    return;
  }
  const std::vector<uint8_t> frame = BenchFrame();
  std::vector<uint8_t> rgb(frame.size());
  QImage board(1600, 920, QImage::Format_RGB888);
  double correctMs = 0, plainMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    PlainPass(frame, rgb);
    const auto converted = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(corrector.Correct(rgb.data(), board));
    const auto corrected = std::chrono::steady_clock::now();
    plainMs += std::chrono::duration<double, std::milli>(converted - start).count();
    correctMs += std::chrono::duration<double, std::milli>(corrected - converted).count();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["correct photo cost ms"] = correctMs / runs;
  state.counters["plain pass ms"] = plainMs / runs;
  state.counters["correct / plain pass"] = plainMs > 0 ? correctMs / plainMs : 0;
  state.counters["correct / frame interval"] = correctMs / runs / kFrameIntervalMs;
}
BENCHMARK(BM_CorrectPhotoCost)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  RunBenchmarksLoggingTo("corvane-board-correction-bench", argc, argv);
  return 0;
}
