// The Android phone's stream on the PC, on a private 1920 x 1080 Xvfb:
//   UnitToPixels/0   from handing a unit to the stream player until its picture is on the screen;
//                    each frame shows its number as 16 black or white blocks in its top 80 rows,
//                    and a watcher reads only that strip through XShm every 2 ms. Median and p95.
//   UnitToPixels/1   the same units, at the same pace, shown by ffplay (no buffering, low delay,
//                    frame dropping) from a local socket: the reference.
//   DecodeRate1080p  frames a second of our decoder on one thread for a 3 Mbit/s 1080p stream,
//                    beside `ffmpeg -threads 1 -f h264 -i s.h264 -f null -` (ffmpeg_fps).
//   Memory1080p30    the player's resident memory over 60 s of 1080p at 30 frames a second.
// Needs ffmpeg and ffplay; a benchmark without them is skipped with the reason.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "bench/ScreenNumberWatcher.h"
#include "core/notify/Singleton.h"
#include "media/SDLMessageThread.h"
#include "media/StreamDecoder.h"
#include "media/ZLVideoDisplay.h"
#include "platform/process/Process.h"
#include "tests/support/FreePort.h"
#include "tests/support/H264AccessUnits.h"
#include "tests/support/XvfbDisplay.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFps = 30;

const fs::path& WorkFolder() {
  static const BenchFolder folder("corvane-phone-stream-bench");
  return folder.Path();
}

bool Run(const std::string& program, const std::vector<std::string>& arguments) {
  pid_t pid = 0;
  int code = -1;
  return platform::Process::Start(program, arguments, pid) &&
         platform::Process::Wait(pid, -1, code) == platform::Process::WaitResult::kExited && code == 0;
}

// An H.264 file of `frames` frames made by ffmpeg from `source`, each access unit with a delimiter.
bool MakeStream(const fs::path& path, const std::string& source, int frames, const std::string& bitrate) {
  if (fs::exists(path)) {
    return true;
  }
  return Run("/usr/bin/ffmpeg",
             {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v",
              std::to_string(frames), "-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency", "-b:v",
              bitrate, "-bf", "0", "-g", "30", "-x264-params", "aud=1", "-pix_fmt", "yuv420p", "-f", "h264",
              path.string()});
}

// Frames that show their own number (ScreenNumberWatcher).
std::vector<std::vector<uint8_t>> NumberedUnits(int frames) {
  const fs::path path = WorkFolder() / "numbered.h264";
  MakeStream(path, ScreenNumberWatcher::kNumberedFramesSource, frames, "4M");
  return corvane::test::H264AccessUnits(path.string());
}

// Sends the units at `kFps` through `send`, noting when each went, while a watcher notes when each
// number first shows; the latencies in milliseconds of the frames seen.
std::vector<double> MeasureLatency(const std::vector<std::vector<uint8_t>>& units,
                                   const std::function<bool(const std::vector<uint8_t>&)>& send) {
  ScreenNumberWatcher watcher;
  if (!watcher.Start()) {
    return {};
  }
  std::vector<Clock::time_point> sent(units.size());
  auto next = Clock::now();
  for (size_t k = 0; k < units.size(); ++k) {
    std::this_thread::sleep_until(next);
    sent[k] = Clock::now();
    if (!send(units[k])) {
      break;
    }
    next += std::chrono::microseconds(1000000 / kFps);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::vector<double> latencies;
  for (const auto& [number, at] : watcher.Stop(static_cast<int>(units.size()))) {
    if (number > 0) {  // the first picture waits for the window
      latencies.push_back(std::chrono::duration<double, std::milli>(at - sent[number]).count());
    }
  }
  return latencies;
}

std::vector<double> OurLatency(const std::vector<std::vector<uint8_t>>& units) {
  ZLVideoDisplay* player = Singleton<ZLVideoDisplay>::Instance();
  if (!player->Start()) {
    return {};
  }
  const auto latencies = MeasureLatency(units, [player](const std::vector<uint8_t>& unit) {
    return player->PushStreamPacket(unit, false) == 1;
  });
  player->quit();
  return latencies;
}

// ffplay listening on a local port, fed the raw stream.
std::vector<double> FfplayLatency(const std::vector<std::vector<uint8_t>>& units) {
  const int port = corvane::test::FreeLoopbackPort();
  pid_t pid = 0;
  if (!platform::Process::Start("/usr/bin/ffplay",
                                {"-hide_banner", "-loglevel", "error", "-fflags", "nobuffer", "-flags", "low_delay",
                                 "-framedrop", "-an", "-noborder", "-left", "0", "-top", "0", "-x", "1920", "-y", "1080",
                                 "-f", "h264",
                                 "tcp://127.0.0.1:" + std::to_string(port) + "?listen=1"},
                                pid)) {
    return {};
  }
  int socket = -1;
  for (int attempt = 0; attempt < 600 && socket < 0; ++attempt) {
    socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(socket);
      socket = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  std::vector<double> latencies;
  if (socket >= 0) {
    latencies = MeasureLatency(units, [socket](const std::vector<uint8_t>& unit) {
      return ::send(socket, unit.data(), unit.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(unit.size());
    });
    ::close(socket);
  }
  platform::Process::Kill(static_cast<uint32_t>(pid), SIGTERM);
  int code = 0;
  if (platform::Process::Wait(pid, 5000, code) == platform::Process::WaitResult::kTimedOut) {
    platform::Process::Kill(static_cast<uint32_t>(pid), SIGKILL);
    platform::Process::Wait(pid, -1, code);
  }
  return latencies;
}

void UnitToPixels(benchmark::State& state) {
  const auto units = NumberedUnits(300);
  if (units.size() < 300) {
    state.SkipWithError("ffmpeg did not make the numbered stream");
    return;
  }
  std::vector<double> all;
  for (auto _ : state) {
    const auto latencies = state.range(0) == 0 ? OurLatency(units) : FfplayLatency(units);
    all.insert(all.end(), latencies.begin(), latencies.end());
  }
  ReportLatencies(state, all);
}

std::vector<std::vector<uint8_t>> Units1080p() {
  const fs::path path = WorkFolder() / "testsrc2_1080p.h264";
  MakeStream(path, "testsrc2=s=1920x1080:r=30", 300, "3M");
  return corvane::test::H264AccessUnits(path.string());
}

void DecodeRate1080p(benchmark::State& state) {
  const auto units = Units1080p();
  if (units.empty()) {
    state.SkipWithError("ffmpeg did not make the 1080p stream");
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    StreamDecoder decoder(AV_CODEC_ID_H264);
    if (!decoder.Open()) {
      state.SkipWithError("no H.264 decoder");
      return;
    }
    for (const auto& unit : units) {
      decoder.Decode(unit.data(), unit.size(), [&frames](StreamDecoder::Frame) { ++frames; });
    }
  }
  state.SetItemsProcessed(frames);
  const auto start = Clock::now();
  if (Run("/usr/bin/ffmpeg", {"-hide_banner", "-loglevel", "error", "-threads", "1", "-f", "h264", "-i",
                              (WorkFolder() / "testsrc2_1080p.h264").string(), "-f", "null", "-"})) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["ffmpeg_fps"] = static_cast<double>(units.size()) / seconds;
  }
}

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Memory1080p30(benchmark::State& state) {
  const auto units = Units1080p();
  if (units.empty()) {
    state.SkipWithError("ffmpeg did not make the 1080p stream");
    return;
  }
  ZLVideoDisplay* player = Singleton<ZLVideoDisplay>::Instance();
  for (auto _ : state) {
    if (!player->Start()) {
      state.SkipWithError("the stream player did not start");
      return;
    }
    auto next = Clock::now();
    double first = 0;
    double peak = 0;
    for (int k = 0; k < 60 * kFps; ++k) {
      std::this_thread::sleep_until(next);
      next += std::chrono::microseconds(1000000 / kFps);
      player->PushStreamPacket(units[k % units.size()], false);
      if (k == 5 * kFps) {
        first = ResidentMegabytes();  // after the window, decoder and queues are in place
      }
      peak = std::max(peak, ResidentMegabytes());
    }
    const double last = ResidentMegabytes();
    player->quit();
    state.counters["rss_at_5s_MB"] = first;
    state.counters["rss_at_60s_MB"] = last;
    state.counters["rss_peak_MB"] = peak;
  }
}

BENCHMARK(UnitToPixels)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeRate1080p)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Memory1080p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

// In sanitizer builds: SDL, D-Bus and the OpenGL driver keep process-wide state until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
  corvane::test::XvfbDisplay xvfb;
  if (!xvfb.Start("1920x1080")) {
    return 1;
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  RunBenchmarksLoggingTo("corvane-phone-stream-bench", argc, argv);
  Singleton<ZLVideoDisplay>::Instance()->quit();
  Singleton<SDLMessageThread>::Instance()->Stop();
  return 0;
}
