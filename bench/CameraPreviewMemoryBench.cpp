// The camera library's resident memory over a long preview of the simulated 2592x1944 MJPG camera at
// 10 frames a second, the host taking and releasing frames as a host does: it should stay flat once
// the frame ring (9 x width x height bytes) is made. Run by hand; the preview lasts
// CORVANE_PREVIEW_SECONDS seconds (default 600). In a sanitized build, turn AddressSanitizer's
// quarantine off (ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0): the freed
// blocks it holds back would show as growth.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "libs/camera/RQTCam.h"

namespace {

constexpr double kWidth = 2592;
constexpr double kHeight = 1944;
constexpr double kMebibyte = 1024.0 * 1024.0;

std::atomic<uint64_t> previewFrames{0};

void CountFrame(uint8_t*, int32_t, const FrameInfo*) { previewFrames.fetch_add(1); }

double ResidentMebibytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / kMebibyte;
}

int PreviewSeconds() {
  const char* text = std::getenv("CORVANE_PREVIEW_SECONDS");
  const int seconds = text == nullptr ? 0 : std::atoi(text);
  return seconds > 0 ? seconds : 600;
}

void BM_ResidentMemoryOverPreview(benchmark::State& state) {
  DeviceRecord device{};
  if (RQTCam_GetDeviceList(&device, 1) != 1 || RQTCam_OpenDevice(&device, nullptr) != 1) {
    state.SkipWithError("the simulated camera does not open");
    return;
  }
  VideoDataFilter filter{CountFrame, 1};
  RQTCam_AddVideoDataFilter(&device, &filter);
  const int seconds = PreviewSeconds();
  for (auto _ : state) {
    if (RQTCam_CaptureControl(&device, 1) != 1) {
      state.SkipWithError("the preview does not start");
      return;
    }
    // The first seconds make the ring and the decoder's buffers; from then on nothing should grow.
    double settled = 0, highest = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int tick = 0; std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds); ++tick) {
      uint32_t length = 0;
      if (RQTCam_GetFrame(&device, nullptr, &length, nullptr) != nullptr) RQTCam_ReleaseFrame(&device);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (tick == 50) settled = ResidentMebibytes();
      highest = std::max(highest, ResidentMebibytes());
    }
    const double end = ResidentMebibytes();
    RQTCam_CaptureControl(&device, 4);
    state.counters["rss_settled_mib"] = settled;
    state.counters["rss_end_mib"] = end;
    state.counters["rss_highest_mib"] = highest;
    state.counters["growth_mib"] = end - settled;
    state.counters["ring_mib"] = 9 * kWidth * kHeight / kMebibyte;
    state.counters["frames"] = static_cast<double>(previewFrames.load());
    state.counters["seconds"] = seconds;
  }
  RQTCam_CloseDevice(&device);
}
BENCHMARK(BM_ResidentMemoryOverPreview)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // One simulated camera streaming its first format, 2592x1944 MJPG, at 10 frames a second.
  const BenchFolder folder("corvane-preview-memory");
  if (folder.Path().empty()) return 1;
  const std::filesystem::path scenario = folder.Path() / "scenario.json";
  std::ofstream(scenario) << R"({"devices": [{"name": "讲台摄像头", "fps": 10}]})";
  ::setenv("CORVANE_CAMERA_SIM", scenario.c_str(), 1);
  RunBenchmarksLoggingTo("corvane-camera-preview-memory-bench", argc, argv);
  return 0;
}
