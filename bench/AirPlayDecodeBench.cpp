// The AirPlay mirror decoding on a 1080p H.264 stream that ffmpeg makes here (120 frames, a key
// frame every 60, no B-frames), read out of its MP4 as a sender would hand it over (avcC and
// access units with 4-byte lengths):
//   DecodeConvert1080p   decode and convert to YUV 4:2:0, frames per second, on one thread;
//   BesideBareDecoder    passes of our decoder and of a bare libavcodec H.264 decoder (one thread,
//                        the same access units, each picture received and dropped) by turns: the
//                        floor our decoder is compared with, by the medians of the passes' wall
//                        and thread CPU times (the ratio printed last);
//   FfmpegReference      `ffmpeg -threads 1 -i a.mp4 -pix_fmt yuv420p -f null -` on the same file,
//                        frames per second, process start and demuxing included;
//   PushToRender         from the library's push until the decoder hands the picture on;
//   QueueDepth60s        60 s of 1080p60 pushed at its pace: the most and the mean number of
//                        access units waiting in the mirror queue.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "media/airplay/FFmpegMirrorDataDecoder.h"
#include "media/airplay/MirrorDataProcessor.h"

extern char** environ;

namespace {

constexpr int kFrames = 120;

// Milliseconds a pass of the stream, wall and thread CPU, of our decoder and of the bare one.
struct PassTimes {
  std::vector<double> wall;
  std::vector<double> cpu;
};
PassTimes ourPasses;
PassTimes barePasses;

struct Stream {
  std::string path;
  std::vector<uint8_t> config;
  std::vector<std::vector<uint8_t>> units;
};

bool Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  int status = 0;
  return posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ) == 0 &&
         waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The stream, made once; empty units when ffmpeg or the MP4 reader failed.
const Stream& TestStream() {
  static const BenchFolder folder("corvane-airplay-bench");
  static const Stream stream = [] {
    Stream s;
    if (folder.Path().empty()) {
      return s;
    }
    s.path = (folder.Path() / "a.mp4").string();
    if (!Run({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=60", "-frames:v",
              std::to_string(kFrames), "-c:v", "libx264", "-preset", "veryfast", "-bf", "0", "-g", "60", "-pix_fmt",
              "yuvj420p", s.path})) {
      return s;
    }
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, s.path.c_str(), nullptr, nullptr) != 0) {
      return s;
    }
    avformat_find_stream_info(format, nullptr);
    const AVCodecParameters* video = format->streams[0]->codecpar;
    s.config.assign(video->extradata, video->extradata + video->extradata_size);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) == 0) {
      s.units.emplace_back(packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return s;
  }();
  return stream;
}

airplay::MirrorPacket Packet(uint8_t type, const std::vector<uint8_t>& payload) {
  airplay::MirrorPacket packet;
  packet.type = type;
  packet.payload = payload;
  return packet;
}

void DecodeConvert1080p(benchmark::State& state) {
  const Stream& stream = TestStream();
  if (stream.units.empty()) {
    state.SkipWithError("no test stream (ffmpeg with libx264 needed)");
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    airplay::FFmpegMirrorDataDecoder decoder([&frames](const airplay::MirrorFrame&) { ++frames; });
    airplay::MirrorPacket config = Packet(1, stream.config);
    decoder.Decode(config);
    for (const std::vector<uint8_t>& unit : stream.units) {
      airplay::MirrorPacket packet = Packet(0, unit);
      decoder.Decode(packet);
    }
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeConvert1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// One decoder opened on the stream's configuration as the mirror decoder opens it; null on failure.
std::shared_ptr<AVCodecContext> OpenBareDecoder(const std::vector<uint8_t>& config) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  std::shared_ptr<AVCodecContext> owned(context, [](AVCodecContext* c) { avcodec_free_context(&c); });
  context->extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  std::memcpy(context->extradata, config.data(), config.size());
  context->extradata_size = static_cast<int>(config.size());
  context->thread_count = 1;
  return avcodec_open2(context, codec, nullptr) == 0 ? owned : nullptr;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Times one pass of `decode` into `times`.
template <typename Decode>
void TimePass(PassTimes& times, Decode decode) {
  const double cpu = ThreadCpuMs();
  const auto began = std::chrono::steady_clock::now();
  decode();
  times.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
  times.cpu.push_back(ThreadCpuMs() - cpu);
}

// The configuration packet first, then the access units, made before the passes as the bare
// decoder's units are.
void OurPass(std::vector<airplay::MirrorPacket>& packets) {
  airplay::FFmpegMirrorDataDecoder decoder([](const airplay::MirrorFrame&) {});
  for (airplay::MirrorPacket& packet : packets) {
    decoder.Decode(packet);
  }
}

void BarePass(const Stream& stream, AVPacket* packet, AVFrame* frame) {
  const std::shared_ptr<AVCodecContext> context = OpenBareDecoder(stream.config);
  for (const std::vector<uint8_t>& unit : stream.units) {
    av_new_packet(packet, static_cast<int>(unit.size()));
    std::memcpy(packet->data, unit.data(), unit.size());
    avcodec_send_packet(context.get(), packet);
    av_packet_unref(packet);
    while (avcodec_receive_frame(context.get(), frame) == 0) {
      av_frame_unref(frame);
    }
  }
}

void BesideBareDecoder(benchmark::State& state) {
  const Stream& stream = TestStream();
  if (stream.units.empty() || !OpenBareDecoder(stream.config)) {
    state.SkipWithError("no test stream (ffmpeg with libx264 needed) or no H.264 decoder");
    return;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<airplay::MirrorPacket> packets = {Packet(1, stream.config)};
  for (const std::vector<uint8_t>& unit : stream.units) {
    packets.push_back(Packet(0, unit));
  }
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) TimePass(ourPasses, [&] { OurPass(packets); });
    TimePass(barePasses, [&] { BarePass(stream, packet, frame); });
    if (!oursFirst) TimePass(ourPasses, [&] { OurPass(packets); });
    oursFirst = !oursFirst;
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  state.counters["ours_ms"] = Percentile(ourPasses.wall, 0.5);
  state.counters["bare_ms"] = Percentile(barePasses.wall, 0.5);
}
BENCHMARK(BesideBareDecoder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void FfmpegReference(benchmark::State& state) {
  const Stream& stream = TestStream();
  if (stream.units.empty()) {
    state.SkipWithError("no test stream (ffmpeg with libx264 needed)");
    return;
  }
  for (auto _ : state) {
    if (!Run({"/usr/bin/ffmpeg", "-v", "error", "-threads", "1", "-i", stream.path, "-pix_fmt", "yuv420p", "-f",
              "null", "-"})) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(FfmpegReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts what reaches the decoder, so that the queue's depth is pushed minus taken.
class CountingDecoder : public airplay::IMirrorDataDecoder {
 public:
  CountingDecoder(std::atomic<int64_t>& taken, airplay::FFmpegMirrorDataDecoder::RenderFunction render)
      : taken_(taken), decoder_(std::move(render)) {}
  bool Decode(airplay::MirrorPacket& packet) override {
    ++taken_;
    return decoder_.Decode(packet);
  }

 private:
  std::atomic<int64_t>& taken_;
  airplay::FFmpegMirrorDataDecoder decoder_;
};

void PushToRender(benchmark::State& state) {
  const Stream& stream = TestStream();
  if (stream.units.empty()) {
    state.SkipWithError("no test stream (ffmpeg with libx264 needed)");
    return;
  }
  std::mutex mutex;
  std::condition_variable rendered;
  int64_t frames = 0;
  std::atomic<int64_t> taken{0};
  airplay::MirrorDataProcessor processor(std::make_unique<CountingDecoder>(taken, [&](const airplay::MirrorFrame&) {
    std::lock_guard<std::mutex> lock(mutex);
    ++frames;
    rendered.notify_one();
  }));
  processor.Push(Packet(1, stream.config));
  size_t next = 0;
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mutex);
    const int64_t before = frames;
    lock.unlock();
    processor.Push(Packet(0, stream.units[next]));
    next = (next + 1) % stream.units.size();
    lock.lock();
    if (!rendered.wait_for(lock, std::chrono::seconds(10), [&] { return frames > before; })) {
      state.SkipWithError("no picture within 10 s");
      return;
    }
  }
}
BENCHMARK(PushToRender)->Unit(benchmark::kMillisecond)->UseRealTime();

void QueueDepth60s(benchmark::State& state) {
  const Stream& stream = TestStream();
  if (stream.units.empty()) {
    state.SkipWithError("no test stream (ffmpeg with libx264 needed)");
    return;
  }
  for (auto _ : state) {
    std::atomic<int64_t> taken{0};
    int64_t pushed = 0;
    int64_t deepest = 0;
    double depthSum = 0;
    {
      airplay::MirrorDataProcessor processor(
          std::make_unique<CountingDecoder>(taken, [](const airplay::MirrorFrame&) {}));
      processor.Push(Packet(1, stream.config));
      ++pushed;
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < 60 * 60; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t{i} * 1000000 / 60));
        processor.Push(Packet(0, stream.units[i % stream.units.size()]));
        ++pushed;
        const int64_t depth = pushed - taken.load();
        deepest = std::max(deepest, depth);
        depthSum += static_cast<double>(depth);
      }
    }
    state.counters["deepest"] = static_cast<double>(deepest);
    state.counters["mean depth"] = depthSum / 3600;
  }
}
BENCHMARK(QueueDepth60s)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  RunBenchmarksLoggingTo("corvane-airplay-bench", argc, argv);
  if (!ourPasses.wall.empty()) {
    const double ourWall = Percentile(ourPasses.wall, 0.5);
    const double bareWall = Percentile(barePasses.wall, 0.5);
    std::printf("AirPlay 1080p decode, medians of %zu passes: %.0f frames/s against bare libavcodec %.0f: %.2fx "
                "(thread CPU %.2fx)\n",
                ourPasses.wall.size(), kFrames * 1e3 / ourWall, kFrames * 1e3 / bareWall, bareWall / ourWall,
                Percentile(barePasses.cpu, 0.5) / Percentile(ourPasses.cpu, 0.5));
  }
  return 0;
}
