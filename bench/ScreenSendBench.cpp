// The PC screen to the phone, on a private Xvfb of 1280x720, 1920x1080 and 3840x2160 (the argument
// is the height) that shows a moving picture (ffplay playing testsrc2 full screen):
//  - CaptureConvertEncode: capture, BGRA -> I420 1920x1080 bicubic and x264 with the encoder's
//    pacing off, for 250 pictures; wall and process CPU time a picture;
//  - FfmpegX11grab: ffmpeg's x11grab with the same scaling and x264 settings for 250 pictures,
//    right after ours on the same screen, as a yardstick. x264 is told, as ours is, that the
//    stream has 25 constant pictures a second: left to the grab's 1/1000 s time base, its rate
//    control gives each picture a few hundred bits instead of about 96 kbit, which is cheaper to
//    encode and not the stream the phone gets (both byte counts are printed);
//  - Cmd0ToFirstIdr: act 3 cmd 0 handled until the first IDR slice reaches a loopback phone.
// Prints fps, CPU ms a picture and, last, the speed ratio to ffmpeg at each size (ffmpeg's wall
// time a picture over ours: above 1 is faster). Needs Xvfb and ffplay; run it by hand.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRun.h"
#include "media/ZLCaptureManager.h"
#include "media/ZLH264Encoder.h"
#include "media/ZLMirrorActionProcessor.h"
#include "media/ZLRTPHandler.h"
#include "media/tests/StreamPhone.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "tests/support/XvfbDisplay.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPictures = 250;

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ChildrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// The screen size for a height of 720, 1080 or 2160, as "WxH".
std::string SizeOf(int64_t height) { return std::to_string(height * 16 / 9) + "x" + std::to_string(height); }

// The moving screen: a private Xvfb with ffplay full screen on it, until another size is asked for.
struct MovingScreen {
  corvane::test::XvfbDisplay xvfb;
  pid_t player = 0;
  bool ok = false;
  explicit MovingScreen(const std::string& size) {
    if (!xvfb.Start(size)) return;
    player = Spawn({"/usr/bin/ffplay", "-loglevel", "quiet", "-fs", "-noborder", "-an", "-f", "lavfi", "-i",
                    "testsrc2=size=" + size + ":rate=30"});
    std::this_thread::sleep_for(std::chrono::seconds(3));  // to map
    ok = player > 0;
  }
  ~MovingScreen() {
    if (player > 0) {
      ::kill(player, SIGTERM);
      ::waitpid(player, nullptr, 0);
    }
  }
};

MovingScreen& Screen(int64_t height) {
  static std::unique_ptr<MovingScreen> screen;  // ends the player and the server at exit
  static int64_t shown = 0;
  if (!screen || shown != height) {
    screen.reset();
    screen = std::make_unique<MovingScreen>(SizeOf(height));
    shown = height;
  }
  return *screen;
}

// Wall and CPU milliseconds a picture, ours and ffmpeg's, by screen height.
struct Costs {
  double ourMs = 0, ourCpu = 0, ffmpegMs = 0, ffmpegCpu = 0;
};
std::map<int64_t, Costs> costs;

void CaptureConvertEncode(benchmark::State& state) {
  if (!Screen(state.range(0)).ok) {
    state.SkipWithError("no Xvfb or ffplay");
    return;
  }
  ZLCaptureManager* capture = ZLCaptureManager::GetInstance();
  ZLH264Encoder* encoder = ZLH264Encoder::GetInstance();
  std::atomic<uint64_t> bytes{0};
  encoder->SetNalSink([&](const uint8_t*, int length) { bytes += length; });
  encoder->SetPacing(false);
  Costs& cost = costs[state.range(0)];
  for (auto _ : state) {
    capture->Slots().SetIndexesForTesting(-1, -1);  // no picture of the screen before
    capture->Start();
    while (capture->Slots().LatestIndex() < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint64_t first = encoder->FramesEncoded();
    const double cpu = ProcessCpuMs();
    const auto began = Clock::now();
    encoder->Start();
    while (encoder->FramesEncoded() - first < kPictures) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    const uint64_t pictures = encoder->FramesEncoded() - first;
    encoder->WaitStopped();
    capture->Stop();
    cost.ourMs = wall / pictures;
    cost.ourCpu = (ProcessCpuMs() - cpu) / pictures;
    state.SetIterationTime(wall / 1e3);
  }
  state.counters["fps"] = 1000.0 / cost.ourMs;
  state.counters["cpu_ms_per_picture"] = cost.ourCpu;
  state.counters["kbytes"] = bytes / 1024.0;
}

void FfmpegX11grab(benchmark::State& state) {
  if (!Screen(state.range(0)).ok) {
    state.SkipWithError("no Xvfb or ffplay");
    return;
  }
  const char* display = std::getenv("DISPLAY");
  Costs& cost = costs[state.range(0)];
  const std::string stream = (std::filesystem::temp_directory_path() / "corvane-screen-send-bench.h264").string();
  for (auto _ : state) {
    const double cpu = ChildrenCpuMs();
    const auto began = Clock::now();
    const pid_t ffmpeg = Spawn({"/usr/bin/ffmpeg", "-loglevel", "quiet", "-f", "x11grab", "-draw_mouse", "0",
                                "-framerate", "1000", "-video_size", SizeOf(state.range(0)), "-i", display, "-frames:v",
                                std::to_string(kPictures), "-fps_mode", "passthrough", "-vf",
                                "scale=1920:1080:flags=bicubic,format=yuv420p", "-c:v", "libx264", "-preset",
                                "veryfast", "-tune", "zerolatency", "-profile:v", "main", "-threads", "1", "-b:v",
                                "2400k", "-maxrate", "3200k", "-bufsize", "2400k", "-x264-params", "fps=25:force-cfr=1",
                                "-f", "h264", stream});
    int status = 0;
    if (ffmpeg <= 0 || ::waitpid(ffmpeg, &status, 0) != ffmpeg || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    cost.ffmpegMs = wall / kPictures;
    cost.ffmpegCpu = (ChildrenCpuMs() - cpu) / kPictures;
    state.SetIterationTime(wall / 1e3);
  }
  state.counters["fps"] = 1000.0 / cost.ffmpegMs;
  state.counters["cpu_ms_per_picture"] = cost.ffmpegCpu;
  std::error_code error;
  const uintmax_t streamBytes = std::filesystem::file_size(stream, error);
  if (!error) state.counters["kbytes"] = static_cast<double>(streamBytes) / 1024.0;
  std::filesystem::remove(stream, error);
}

void Cmd0ToFirstIdr(benchmark::State& state) {
  if (!Screen(1080).ok) {
    state.SkipWithError("no Xvfb or ffplay");
    return;
  }
  ZLH264Encoder::GetInstance()->SetPacing(true);
  ZLH264Encoder::GetInstance()->SetNalSink(
      [](const uint8_t* nal, int length) { ZLRTPHandler::GetInstance()->SendNal(nal, length); });
  RecordingPhone phone;
  ZLMirrorActionProcessor processor;
  processor.UsePhone(phone);
  auto send = [&](const char* json) {
    const CommandPacket packet = MakeJsonPacket(json, "127.0.0.1");
    processor.OnJsonCommand(ZLJsonPacket(ZLJsonPacket::Parse(packet.Payload(), packet.Length()), packet));
  };
  for (auto _ : state) {
    corvane::test::StreamPhone stream;
    processor.SetStreamPort(stream.Port());
    const auto began = Clock::now();
    send(R"({"act": 3, "cmd": 0})");
    const bool seen = corvane::test::StreamPhone::WaitFor([&] {
      for (const auto& packet : stream.Packets(0)) {
        if (!packet.timestamp && corvane::test::StreamPhone::NalType(packet) == 5) return true;
      }
      return false;
    });
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    send(R"({"act": 3, "cmd": 1})");
    if (!seen) {
      state.SkipWithError("no IDR reached the phone");
      return;
    }
    state.SetIterationTime(ms / 1e3);
  }
}

}  // namespace

BENCHMARK(Cmd0ToFirstIdr)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Ours and ffmpeg's by turns at each size, so that both meet the same load.
  for (const int64_t height : {720, 1080, 2160}) {
    benchmark::RegisterBenchmark("CaptureConvertEncode", CaptureConvertEncode)
        ->Arg(height)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FfmpegX11grab", FfmpegX11grab)
        ->Arg(height)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  RunBenchmarksLoggingTo("screen_send_bench", argc, argv);
  for (const auto& [height, cost] : costs) {
    if (cost.ourMs > 0 && cost.ffmpegMs > 0) {
      std::printf("screen capture + encode %s: speed %.2fx ffmpeg (wall %.1f against %.1f ms, CPU %.1f against %.1f ms "
                  "a picture)\n",
                  SizeOf(height).c_str(), cost.ffmpegMs / cost.ourMs, cost.ourMs, cost.ffmpegMs, cost.ourCpu,
                  cost.ffmpegCpu);
    }
  }
  return 0;
}
