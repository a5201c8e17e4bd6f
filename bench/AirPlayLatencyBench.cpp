// AirPlay mirroring on a private 1920 x 1080 Xvfb, end to end through our AirPlay library:
//   MirrorDataToPixels   from the fake sender handing an access unit to the library until its
//                        picture is on the screen. The frames show their own number and a watcher
//                        reads the screen's top strip through XShm every 2 ms (ScreenNumberWatcher);
//                        bench/airplay_feed.py sends 300 units at 30 a second and notes when each
//                        went on the same monotonic clock. Median and p95 in milliseconds.
// Needs ffmpeg with libx264 and python3 with PyAV; without them the benchmark is skipped.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "bench/ScreenNumberWatcher.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "media/AirPlayController.h"
#include "media/SDLMessageThread.h"
#include "platform/process/Process.h"
#include "tests/support/FreePort.h"
#include "tests/support/XvfbDisplay.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 300;

const fs::path& WorkFolder() {
  static const BenchFolder folder("corvane-airplay-latency");
  return folder.Path();
}

bool Run(const std::string& program, const std::vector<std::string>& arguments, long timeoutMs) {
  pid_t pid = 0;
  int code = -1;
  if (!platform::Process::Start(program, arguments, pid)) {
    return false;
  }
  if (platform::Process::Wait(pid, timeoutMs, code) == platform::Process::WaitResult::kExited) {
    return code == 0;
  }
  platform::Process::Kill(static_cast<uint32_t>(pid), SIGKILL);
  platform::Process::Wait(pid, -1, code);
  return false;
}

// The numbered frames as an MP4 a sender reads its avcC and access units from.
fs::path NumberedMovie() {
  const fs::path path = WorkFolder() / "numbered.mp4";
  if (!fs::exists(path) &&
      !Run("/usr/bin/ffmpeg",
           {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", ScreenNumberWatcher::kNumberedFramesSource,
            "-frames:v", std::to_string(kFrames), "-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency",
            "-b:v", "4M", "-bf", "0", "-g", "30", "-pix_fmt", "yuvj420p", path.string()},
           300000)) {
    return {};
  }
  return path;
}

// When the feeder handed each unit over, by unit index.
std::vector<ScreenNumberWatcher::Clock::time_point> SendTimes(const fs::path& path) {
  std::vector<ScreenNumberWatcher::Clock::time_point> sent(kFrames);
  std::ifstream in(path);
  int index = 0;
  long long nanoseconds = 0;
  while (in >> index >> nanoseconds) {
    if (index >= 0 && index < kFrames) {
      sent[index] = ScreenNumberWatcher::Clock::time_point(std::chrono::nanoseconds(nanoseconds));
    }
  }
  return sent;
}

// The receiver as the program runs it, with a phone that is logged in and enabled AirPlay.
void StartReceiver() {
  static bool started = false;
  if (started) {
    return;
  }
  started = true;
  ::setenv("CORVANE_AIRPLAY_SENDER_PORT", std::to_string(corvane::test::FreeLoopbackPort()).c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (WorkFolder() / "config").c_str(), 1);
  Singleton<ApplicationSetting>::Instance()->Init();
  AirPlayController* controller = Singleton<AirPlayController>::Instance();
  AirPlayNotices notices;
  notices.isClientConnected = [] { return true; };
  notices.serviceInfo = [](unsigned, const std::string&, const std::string&, const std::string&, const std::string&) {};
  notices.notice21 = [] {};
  notices.notice22 = [] {};
  notices.status = [](bool) {};
  notices.urlPlaybackStatus = [] {};
  controller->UseNotices(notices);
  controller->EnableAirPlay(12);
  controller->Impl().StartServer();
}

void MirrorDataToPixels(benchmark::State& state) {
  StartReceiver();
  const fs::path movie = NumberedMovie();
  if (movie.empty()) {
    state.SkipWithError("ffmpeg with libx264 did not make the numbered movie");
    return;
  }
  const std::string feeder = (fs::path(CORVANE_SOURCE_DIR) / "bench" / "airplay_feed.py").string();
  const std::string port = std::getenv("CORVANE_AIRPLAY_SENDER_PORT");
  std::vector<double> all;
  for (auto _ : state) {
    ScreenNumberWatcher watcher;
    if (!watcher.Start()) {
      state.SkipWithError("no MIT-SHM on the display");
      return;
    }
    const fs::path times = WorkFolder() / "times";
    if (!Run("/usr/bin/python3", {feeder, "--port", port, "--mp4", movie.string(), "--times", times.string()},
             120000)) {
      state.SkipWithError("the fake sender failed (python3 with PyAV needed)");
      return;
    }
    const auto sent = SendTimes(times);
    for (const auto& [number, at] : watcher.Stop(kFrames)) {
      if (number > 0 && sent[number].time_since_epoch().count() != 0) {  // the first picture waits for the window
        all.push_back(std::chrono::duration<double, std::milli>(at - sent[number]).count());
      }
    }
  }
  ReportLatencies(state, all);
}
BENCHMARK(MirrorDataToPixels)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
  RunBenchmarksLoggingTo("corvane-airplay-latency-bench", argc, argv);
  Singleton<AirPlayController>::Instance()->StopAirPlay();
  Singleton<SDLMessageThread>::Instance()->Stop();
  return 0;
}
