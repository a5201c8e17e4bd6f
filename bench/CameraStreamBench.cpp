// The camera library's streaming thread per 2592x1944 MJPG frame (decode to bottom-up BGR24,
// preview callback, ring copy, host take and release) beside a bare libjpeg-turbo decode of the
// same JPEG, against the 100 ms frame interval of 10 frames a second.

#include <cstdio>

#include <jpeglib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/BenchRun.h"
#include "libs/camera/StreamCallbacks.h"
#include "libs/camera/capture/FrameRing.h"
#include "libs/camera/capture/SampleConverter.h"
#include "libs/camera/sim/SimStream.h"

namespace {

constexpr uint32_t kWidth = 2592;
constexpr uint32_t kHeight = 1944;
constexpr double kFrameIntervalMs = 100;

std::vector<uint8_t> SimulatedJpeg() {
  const CameraBackend::VideoFormat format{kWidth, kHeight, 24, 1, {}};
  SimStream stream(format, std::chrono::milliseconds(100), std::make_shared<std::atomic<bool>>(true));
  const uint8_t* data = nullptr;
  std::size_t length = 0;
  stream.Read(data, length);
  return std::vector<uint8_t>(data, data + length);
}

void BareDecode(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& out) {
  jpeg_decompress_struct decoder{};
  jpeg_error_mgr errors{};
  decoder.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decoder);
  jpeg_mem_src(&decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&decoder, TRUE);
  jpeg_start_decompress(&decoder);
  while (decoder.output_scanline < decoder.output_height) {
    JSAMPROW row = out.data() + static_cast<std::size_t>(decoder.output_scanline) * kWidth * 3;
    jpeg_read_scanlines(&decoder, &row, 1);
  }
  jpeg_finish_decompress(&decoder);
  jpeg_destroy_decompress(&decoder);
}

void PreviewCallback(uint8_t*, int32_t, const FrameInfo*) {}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_StreamingThreadPerFrame(benchmark::State& state) {
  const std::vector<uint8_t> jpeg = SimulatedJpeg();
  SampleConverter converter(kWidth, kHeight, 24, SampleConverter::kMjpg, true);
  StreamCallbacks callbacks;
  callbacks.Add(PreviewCallback);
  FrameRing ring(static_cast<std::size_t>(kWidth) * kHeight * 3);
  const FrameInfo info{static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight), 24, 0};
  std::vector<uint8_t> bare(static_cast<std::size_t>(kWidth) * kHeight * 3);
  double streamMs = 0, bareMs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::size_t length = 0;
    const uint8_t* converted = converter.Convert(jpeg.data(), jpeg.size(), length);
    if (converted == nullptr) {
      state.SkipWithError("the simulated JPEG did not decode");
      return;
    }
    callbacks.Call(const_cast<uint8_t*>(converted), static_cast<int32_t>(length), &info);
    ring.Put(converted, length);
    std::size_t taken = 0;
    if (ring.Take(taken) != nullptr) ring.Release();
    streamMs += MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    BareDecode(jpeg, bare);
    bareMs += MillisecondsSince(start);
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["stream_ms"] = streamMs / frames;
  state.counters["bare_decode_ms"] = bareMs / frames;
  state.counters["stream_to_bare"] = streamMs / bareMs;
  state.counters["share_of_interval"] = streamMs / frames / kFrameIntervalMs;
  state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(BM_StreamingThreadPerFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  RunBenchmarksLoggingTo("corvane-camera-stream-bench", argc, argv);
  return 0;
}
