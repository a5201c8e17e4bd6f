// The PC screen to the phone, on a private Xvfb of 1280x720, 1920x1080 and 3840x2160 (the argument
// is the height) that shows a moving picture (ffplay playing testsrc2 full screen), ours and
// ffmpeg's x11grab by turns, three times each at every size:
//  - CaptureConvertEncode: capture, BGRA -> I420 1920x1080 bicubic and x264, capture and encoder
//    unpaced: every picture encoded is a new capture, and each capture is encoded once;
//  - FfmpegX11grab: the same work for ffmpeg (-framerate 1000, passthrough: a new grab every
//    picture, the same scaling and x264 settings, one x264 thread as ours). The scaling's flags
//    are ours too: bicubic with the chroma taken from every pixel, which swscale has vector code
//    for, where its default averages pixel pairs in plain C: the same pixels out on both sides.
//    x264 is told, as ours is, that the stream has 25 constant pictures a second: left to the
//    grab's 1/1000 s time base, its rate control gives each picture a few hundred bits instead of
//    about 96 kbit, which is cheaper to encode and not the stream the phone gets (both byte counts
//    are printed);
//  - MirrorRate and FfmpegMirrorRate: the teacher's case, captures at most 20 a second and 25
//    encoded (ffmpeg: -framerate 20, 25 out, repeats encoded again); processor time a new grab
//    (a picture of the screen taken anew, not a repeat of the last one: ffmpeg's repeats, its
//    dup_frames, are encoded but grab nothing, and at 4K its grab keeps up with a third of the
//    rate), and the new grabs and the pictures each side encoded a second (a loaded machine may
//    keep either below its rate, which a time a second would hide);
//  - Cmd0ToFirstIdr: act 3 cmd 0 handled until the first IDR slice reaches a loopback phone.
// Both sides are timed over the same pictures after the same warm-up, from the 10th new picture
// encoded to the 260th: ffmpeg's own progress (-progress, read as it comes) marks its pictures,
// so that neither its process start nor x264's opening is in its time, as neither is in ours.
// Processor time: ours is the process's without the bench's own polling thread; ffmpeg's its
// process's, read from /proc at the same marks.
// CORVANE_BENCH_CORES ("4,5") pins our capture and encoder threads and ffmpeg to those cores; Xvfb
// and ffplay stay where the bench was started (taskset -c 6,7 ...).
// Prints, per size, medians and each run's values, the speed ratio last (ffmpeg's wall time a
// picture over ours: above 1 is faster). Needs Xvfb, ffplay and ffmpeg; run it by hand.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchFolder.h"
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
constexpr int kWarmUp = 10;  // pictures before the timing begins
constexpr int kPictures = 250;
constexpr auto kMirrorSpan = std::chrono::seconds(5);  // at the phone's rates
constexpr int kRuns = 3;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Processor time of the process `pid` (all its threads), from /proc; -1 when it cannot be read.
double ProcessCpuMsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t end = text.rfind(')');  // the command may hold spaces
  if (end == std::string::npos) return -1;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  double user = 0, system = 0;
  for (int index = 3; fields >> field; ++index) {  // the state is field 3; times are 14 and 15
    if (index == 14) user = std::stod(field);
    if (index == 15) {
      system = std::stod(field);
      return (user + system) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
  }
  return -1;
}

// The cores of CORVANE_BENCH_CORES, as taskset reads them; empty when not set.
std::string PinnedCores() {
  const char* cores = std::getenv("CORVANE_BENCH_CORES");
  return cores != nullptr ? cores : "";
}

// Threads started while it lives run on the pinned cores (with the calling thread).
class PinnedThreads {
 public:
  PinnedThreads() {
    pthread_getaffinity_np(pthread_self(), sizeof before_, &before_);
    cpu_set_t cores;
    CPU_ZERO(&cores);
    std::istringstream list(PinnedCores());
    for (std::string core; std::getline(list, core, ',');) CPU_SET(std::stoi(core), &cores);
    pinned_ = CPU_COUNT(&cores) > 0 && pthread_setaffinity_np(pthread_self(), sizeof cores, &cores) == 0;
  }
  ~PinnedThreads() {
    if (pinned_) pthread_setaffinity_np(pthread_self(), sizeof before_, &before_);
  }

 private:
  cpu_set_t before_{};
  bool pinned_ = false;
};

pid_t Spawn(const std::vector<std::string>& args, int output = -1) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : 0;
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

// One timed stretch of pictures: wall and processor milliseconds, new captures and encodings.
struct Span {
  double wallMs = 0, cpuMs = 0;
  uint64_t captures = 0, encodings = 0;
};

// Each run's values by screen height, in the order the runs came.
struct Runs {
  std::vector<double> ourMs, ourCpu, ffmpegMs, ffmpegCpu;  // a picture, unpaced
  std::vector<double> ourMirrorCpu, ffmpegMirrorCpu;    // a new grab, at the phone's rates
  std::vector<double> ourMirrorRate, ffmpegMirrorRate;  // pictures encoded a second, at the same
  std::vector<double> ourGrabRate, ffmpegGrabRate;      // new grabs a second, at the same
  uint64_t ourBytes = 0, ffmpegBytes = 0;
};
std::map<int64_t, Runs> runs;

// Our pipeline on the pinned cores from its start until `pictures` new captures after the warm-up
// are encoded, or paced for kMirrorSpan after it; timed from the warm-up's end.
Span RunOurs(bool paced, int pictures, std::atomic<uint64_t>& bytes) {
  ZLCaptureManager* capture = ZLCaptureManager::GetInstance();
  ZLH264Encoder* encoder = ZLH264Encoder::GetInstance();
  encoder->SetNalSink([&](const uint8_t*, int length) { bytes += length; });
  encoder->SetPacing(paced);
  capture->SetPacing(paced);
  capture->Slots().SetIndexesForTesting(-1, -1);  // no picture of the screen before
  const uint64_t first = encoder->NewPicturesEncoded();
  auto waitFor = [&](uint64_t count) {
    while (encoder->NewPicturesEncoded() - first < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  Span span;
  {
    PinnedThreads pinned;
    capture->Start();
    encoder->Start();
    waitFor(kWarmUp);
    // The process's time without this thread's polling, which ffmpeg's side does not pay either.
    const double cpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - CpuMs(CLOCK_THREAD_CPUTIME_ID);
    const uint64_t encodings = encoder->FramesEncoded();
    const uint64_t captures = encoder->NewPicturesEncoded();
    const auto began = Clock::now();
    if (paced) {
      std::this_thread::sleep_for(kMirrorSpan);
    } else {
      waitFor(kWarmUp + pictures);
    }
    span.wallMs = Ms(Clock::now() - began);
    span.cpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - CpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu;
    span.encodings = encoder->FramesEncoded() - encodings;
    span.captures = encoder->NewPicturesEncoded() - captures;
  }
  encoder->WaitStopped();
  capture->Stop();
  encoder->SetNalSink({});
  return span;
}

// ffmpeg on the pinned cores with `options` between its grab and its encoder, timed by its own
// progress between the warm-up's end and `pictures` later, or the first progress kMirrorSpan after
// it when `pictures` is 0 (its rate-limited grab encodes 25 a second only on average); wall 0 when
// it failed.
Span RunFfmpeg(int64_t height, const std::string& framerate, const std::vector<std::string>& options, int pictures,
               const std::string& stream) {
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  std::vector<std::string> args;
  if (!PinnedCores().empty()) args = {"/usr/bin/taskset", "-c", PinnedCores()};
  const std::vector<std::string> grab = {
      "/usr/bin/ffmpeg", "-nostdin", "-loglevel", "error", "-nostats", "-progress", "pipe:1", "-stats_period", "0.001",
      "-f", "x11grab", "-draw_mouse", "0", "-framerate", framerate, "-video_size", SizeOf(height), "-i",
      std::getenv("DISPLAY"), "-frames:v", std::to_string(pictures > 0 ? kWarmUp + pictures + 5 : 1000000)};
  const std::vector<std::string> encode = {
      "-vf", "scale=1920:1080:flags=bicubic+full_chroma_inp,format=yuv420p", "-c:v", "libx264", "-preset", "veryfast", "-tune",
      "zerolatency", "-profile:v", "main", "-threads", "1", "-b:v", "2400k", "-maxrate", "3200k", "-bufsize", "2400k",
      "-x264-params", "fps=25:force-cfr=1", "-f", "h264", "-y", stream};
  args.insert(args.end(), grab.begin(), grab.end());
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), encode.begin(), encode.end());
  const pid_t ffmpeg = Spawn(args, pipe[1]);
  ::close(pipe[1]);
  Span span;
  FILE* progress = ::fdopen(pipe[0], "r");
  double cpu = -1;
  Clock::time_point began;
  char line[256];
  // The repeats ffmpeg encoded so far (its last progress block's), and at the warm-up's end.
  int repeats = 0;
  int repeatsBefore = 0;
  while (progress != nullptr && std::fgets(line, sizeof line, progress) != nullptr) {
    int frame = 0;
    if (std::sscanf(line, "dup_frames=%d", &repeats) == 1) continue;
    if (std::sscanf(line, "frame=%d", &frame) != 1) continue;
    if (cpu < 0 && frame >= kWarmUp) {
      cpu = ProcessCpuMsOf(ffmpeg);
      began = Clock::now();
      span.encodings = frame;
      repeatsBefore = repeats;
    } else if (cpu >= 0 && span.wallMs == 0 &&
               (pictures > 0 ? frame >= kWarmUp + pictures : Clock::now() - began >= kMirrorSpan)) {
      span.wallMs = Ms(Clock::now() - began);
      span.cpuMs = ProcessCpuMsOf(ffmpeg) - cpu;
      span.encodings = frame - span.encodings;
      // Its progress may count repeats before the pictures they repeat: a count below zero is
      // refused (no grabs), never wrapped into billions.
      const int64_t grabs = static_cast<int64_t>(span.encodings) - std::max(0, repeats - repeatsBefore);
      span.captures = grabs > 0 ? static_cast<uint64_t>(grabs) : 0;
      if (pictures == 0) ::kill(ffmpeg, SIGINT);  // ends its grab and stream: it exits with 0 (255 elsewhere)
    }
  }
  if (progress != nullptr) std::fclose(progress);
  int status = 0;
  if (ffmpeg <= 0 || ::waitpid(ffmpeg, &status, 0) != ffmpeg || !WIFEXITED(status) ||
      (WEXITSTATUS(status) != 0 && !(pictures == 0 && WEXITSTATUS(status) == 255))) {
    return {};
  }
  return span;
}

std::string StreamPath() {
  static const BenchFolder folder("corvane-screen-send-bench");
  return (folder.Path() / "stream.h264").string();
}

uint64_t TakeFileBytes(const std::string& path) {
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(path, error);
  std::filesystem::remove(path, error);
  return error ? 0 : bytes;
}

// The runs at the benchmark's screen height, once that screen shows; null (and the benchmark
// skipped) when it cannot.
Runs* RunsOnScreen(benchmark::State& state) {
  if (!Screen(state.range(0)).ok) {
    state.SkipWithError("no Xvfb or ffplay");
    return nullptr;
  }
  return &runs[state.range(0)];
}

void CaptureConvertEncode(benchmark::State& state) {
  Runs* run = RunsOnScreen(state);
  if (run == nullptr) return;
  std::atomic<uint64_t> bytes{0};
  for (auto _ : state) {
    const Span span = RunOurs(false, kPictures, bytes);
    run->ourMs.push_back(span.wallMs / span.captures);
    run->ourCpu.push_back(span.cpuMs / span.captures);
    state.counters["new_captures"] = span.captures;
    state.counters["encodings"] = span.encodings;
    state.counters["cpu_ms_per_picture"] = run->ourCpu.back();
    state.SetIterationTime(span.wallMs / 1e3);
  }
  run->ourBytes = bytes;
}

void FfmpegX11grab(benchmark::State& state) {
  Runs* run = RunsOnScreen(state);
  if (run == nullptr) return;
  const std::string stream = StreamPath();
  for (auto _ : state) {
    const Span span = RunFfmpeg(state.range(0), "1000", {"-fps_mode", "passthrough"}, kPictures, stream);
    if (span.wallMs <= 0 || span.captures == 0) {
      state.SkipWithError("ffmpeg failed, or its counts do not add up");
      return;
    }
    run->ffmpegMs.push_back(span.wallMs / span.captures);
    run->ffmpegCpu.push_back(span.cpuMs / span.captures);
    state.counters["cpu_ms_per_picture"] = run->ffmpegCpu.back();
    state.SetIterationTime(span.wallMs / 1e3);
  }
  run->ffmpegBytes = TakeFileBytes(stream);
}

void MirrorRate(benchmark::State& state) {
  Runs* run = RunsOnScreen(state);
  if (run == nullptr) return;
  std::atomic<uint64_t> bytes{0};
  for (auto _ : state) {
    const Span span = RunOurs(true, 0, bytes);
    if (span.encodings == 0) {
      state.SkipWithError("nothing was encoded");
      return;
    }
    run->ourMirrorCpu.push_back(span.cpuMs / span.captures);
    run->ourMirrorRate.push_back(span.encodings / (span.wallMs / 1e3));
    run->ourGrabRate.push_back(span.captures / (span.wallMs / 1e3));
    state.counters["captures_per_s"] = run->ourGrabRate.back();
    state.counters["encodings_per_s"] = run->ourMirrorRate.back();
    state.counters["cpu_ms_per_capture"] = run->ourMirrorCpu.back();
    state.SetIterationTime(span.wallMs / 1e3);
  }
}

void FfmpegMirrorRate(benchmark::State& state) {
  Runs* run = RunsOnScreen(state);
  if (run == nullptr) return;
  const std::string stream = StreamPath();
  for (auto _ : state) {
    const Span span = RunFfmpeg(state.range(0), "20", {"-fps_mode", "cfr", "-r", "25"}, 0, stream);
    if (span.wallMs <= 0 || span.captures == 0) {
      state.SkipWithError("ffmpeg failed, or its counts do not add up");
      return;
    }
    run->ffmpegMirrorCpu.push_back(span.cpuMs / span.captures);
    run->ffmpegMirrorRate.push_back(span.encodings / (span.wallMs / 1e3));
    run->ffmpegGrabRate.push_back(span.captures / (span.wallMs / 1e3));
    state.counters["captures_per_s"] = run->ffmpegGrabRate.back();
    state.counters["encodings_per_s"] = run->ffmpegMirrorRate.back();
    state.counters["cpu_ms_per_capture"] = run->ffmpegMirrorCpu.back();
    state.SetIterationTime(span.wallMs / 1e3);
  }
  TakeFileBytes(stream);
}

void Cmd0ToFirstIdr(benchmark::State& state) {
  if (!Screen(1080).ok) {
    state.SkipWithError("no Xvfb or ffplay");
    return;
  }
  ZLH264Encoder::GetInstance()->SetPacing(true);
  ZLCaptureManager::GetInstance()->SetPacing(true);
  ZLH264Encoder::GetInstance()->SetNalSink(
      [](const uint8_t* nal, int length) { ZLRTPHandler::GetInstance()->SendNal(nal, length); });
  RecordingPhone phone;
  ZLMirrorActionProcessor processor;
  processor.UsePhone(phone);
  auto send = [&](const char* json) {
    processor.OnJsonCommand(MakeJsonCommand(json, "127.0.0.1"));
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
    const double ms = Ms(Clock::now() - began);
    send(R"({"act": 3, "cmd": 1})");
    if (!seen) {
      state.SkipWithError("no IDR reached the phone");
      return;
    }
    state.SetIterationTime(ms / 1e3);
  }
}

void Register(const char* name, void (*function)(benchmark::State&), int64_t height) {
  benchmark::RegisterBenchmark(name, function)
      ->Arg(height)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

std::string Each(const std::vector<double>& values) {
  std::string text;
  char value[32];
  for (const double v : values) {
    std::snprintf(value, sizeof value, "%s%.2f", text.empty() ? "" : " ", v);
    text += value;
  }
  return text;
}

}  // namespace

BENCHMARK(Cmd0ToFirstIdr)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Ours and ffmpeg's by turns at each size, so that both meet the same load.
  for (const int64_t height : {720, 1080, 2160}) {
    for (int run = 0; run < kRuns; ++run) {
      Register("CaptureConvertEncode", CaptureConvertEncode, height);
      Register("FfmpegX11grab", FfmpegX11grab, height);
    }
    for (int run = 0; run < kRuns; ++run) {
      Register("MirrorRate", MirrorRate, height);
      Register("FfmpegMirrorRate", FfmpegMirrorRate, height);
    }
  }
  RunBenchmarksLoggingTo("screen_send_bench", argc, argv);
  std::printf("cores: %s\n", PinnedCores().empty() ? "not pinned" : PinnedCores().c_str());
  for (const auto& [height, run] : runs) {
    const std::string name = SizeOf(height);
    const char* size = name.c_str();
    if (!run.ourMirrorCpu.empty() && !run.ffmpegMirrorCpu.empty()) {
      std::printf("%s at the phone's rates: CPU ms a new grab ours %.2f (%s), ffmpeg %.2f (%s): %.2fx "
                  "ffmpeg's; new grabs a second ours %.1f (%s), ffmpeg %.1f (%s); encoded a second ours %.1f (%s), "
                  "ffmpeg %.1f (%s)\n",
                  size, Percentile(run.ourMirrorCpu, 0.5), Each(run.ourMirrorCpu).c_str(),
                  Percentile(run.ffmpegMirrorCpu, 0.5), Each(run.ffmpegMirrorCpu).c_str(),
                  Percentile(run.ourMirrorCpu, 0.5) / Percentile(run.ffmpegMirrorCpu, 0.5),
                  Percentile(run.ourGrabRate, 0.5), Each(run.ourGrabRate).c_str(),
                  Percentile(run.ffmpegGrabRate, 0.5), Each(run.ffmpegGrabRate).c_str(),
                  Percentile(run.ourMirrorRate, 0.5), Each(run.ourMirrorRate).c_str(),
                  Percentile(run.ffmpegMirrorRate, 0.5), Each(run.ffmpegMirrorRate).c_str());
    }
    if (run.ourMs.empty() || run.ffmpegMs.empty()) continue;
    const double ours = Percentile(run.ourMs, 0.5);
    const double ffmpeg = Percentile(run.ffmpegMs, 0.5);
    std::printf(
        "%s unpaced, ms a picture: wall ours %.2f (%s), ffmpeg %.2f (%s); CPU ours %.2f (%s), ffmpeg %.2f (%s); "
        "stream kB (last run) ours %.0f, ffmpeg %.0f\n",
        size, ours, Each(run.ourMs).c_str(), ffmpeg, Each(run.ffmpegMs).c_str(), Percentile(run.ourCpu, 0.5),
        Each(run.ourCpu).c_str(), Percentile(run.ffmpegCpu, 0.5), Each(run.ffmpegCpu).c_str(), run.ourBytes / 1024.0,
        run.ffmpegBytes / 1024.0);
    std::printf("screen capture + encode %s: speed %.2fx ffmpeg\n", size, ffmpeg / ours);
  }
  return 0;
}
