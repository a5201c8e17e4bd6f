// The video window's cost for a 1080p stream on a private 1920 x 1080 Xvfb, on the OpenGL renderer
// (arg 0) and the software renderer (arg 1):
//   DisplayYUVFrame       what a decoder thread waits for per frame;
//   PushToPresent         from the push until the SDL thread has drawn and presented the frame;
//   BareSdlPresent        a bare SDL loop (upload, copy, present) on the same thread and renderer,
//                         the floor; PushToPresent / BareSdlPresent is our overhead ratio;
//   SkippedFrames/<fps>   frames replaced before they were drawn, per second of input.
#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>
#include <vector>

#include "bench/BenchRun.h"
#include "core/notify/Singleton.h"
#include "media/SDLMediaDisplay.h"
#include "media/SDLMessageThread.h"
#include "tests/support/XvfbDisplay.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const char* const kRenderers[] = {"opengl", "software"};

struct Frame1080 {
  std::vector<uint8_t> y = std::vector<uint8_t>(kWidth * kHeight, 100);
  std::vector<uint8_t> u = std::vector<uint8_t>(kWidth * kHeight / 4, 90);
  std::vector<uint8_t> v = std::vector<uint8_t>(kWidth * kHeight / 4, 200);
  void ShowOn(SDLMediaDisplay& display) const {
    display.DisplayYUVFrame(y.data(), kWidth, u.data(), kWidth / 2, v.data(), kWidth / 2, kWidth, kHeight);
  }
};

SDLMessageThread* Sdl() { return Singleton<SDLMessageThread>::Instance(); }

// Waits until every request queued before it, the frame's draw included, has run.
bool Drained() {
  return Sdl()->Call([] { return true; }, std::chrono::seconds(10));
}

void UseRenderer(const benchmark::State& state) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, kRenderers[state.range(0)]);
}

// Opens the video window on the benchmark's renderer; false, the benchmark skipped, when it fails.
bool OpenOnRenderer(benchmark::State& state, SDLMediaDisplay& display) {
  UseRenderer(state);
  if (display.OpenWindow()) return true;
  state.SkipWithError("no video window");
  return false;
}

void DisplayYUVFrame(benchmark::State& state) {
  SDLMediaDisplay display;
  if (!OpenOnRenderer(state, display)) return;
  const Frame1080 frame;
  for (auto _ : state) {
    frame.ShowOn(display);
  }
  Drained();
  display.Close();
}

void PushToPresent(benchmark::State& state) {
  SDLMediaDisplay display;
  if (!OpenOnRenderer(state, display)) return;
  const Frame1080 frame;
  for (auto _ : state) {
    frame.ShowOn(display);
    Drained();
  }
  display.Close();
}

void BareSdlPresent(benchmark::State& state) {
  UseRenderer(state);
  const Frame1080 frame;
  bool ok = false;
  Sdl()->Call(
      [&] {
        SDL_Window* window = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, SDL_WINDOW_FULLSCREEN_DESKTOP);
        // The window's own flags, so that both wait for the same vertical sync.
        SDL_Renderer* renderer =
            window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
        SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_IYUV,
                                                            SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                        : nullptr;
        ok = texture != nullptr;
        for (auto _ : state) {
          if (!ok) break;
          SDL_UpdateYUVTexture(texture, nullptr, frame.y.data(), kWidth, frame.u.data(), kWidth / 2, frame.v.data(),
                               kWidth / 2);
          SDL_RenderClear(renderer);
          SDL_RenderCopy(renderer, texture, nullptr, nullptr);
          SDL_RenderPresent(renderer);
        }
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        return true;
      },
      std::chrono::minutes(10));
  if (!ok) state.SkipWithError("no bare SDL window");
}

void SkippedFrames(benchmark::State& state) {
  const int fps = static_cast<int>(state.range(1));
  SDLMediaDisplay display;
  if (!OpenOnRenderer(state, display)) return;
  const Frame1080 frame;
  const uint64_t before = display.SkippedFrames();
  int pushed = 0;
  for (auto _ : state) {
    const auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(1000000 / fps);
    frame.ShowOn(display);
    ++pushed;
    std::this_thread::sleep_until(next);
  }
  Drained();
  const double seconds = static_cast<double>(pushed) / fps;
  state.counters["skipped_per_s"] = static_cast<double>(display.SkippedFrames() - before) / seconds;
  display.Close();
}

BENCHMARK(DisplayYUVFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PushToPresent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BareSdlPresent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(SkippedFrames)->Args({0, 30})->Args({0, 60})->Args({1, 30})->Args({1, 60})->Iterations(120)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// In sanitizer builds: SDL, D-Bus and the OpenGL driver keep process-wide state until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
  // Held loaded, what the OpenGL driver keeps until exit is named and not reported as lost.
  for (const char* library : {"libGL.so.1", "libGLX_mesa.so.0", "libglapi.so.0",
                              "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
    dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
  corvane::test::XvfbDisplay xvfb;
  if (!xvfb.Start("1920x1080")) {
    return 1;
  }
  RunBenchmarksLoggingTo("corvane-video-window-bench", argc, argv);
  Sdl()->Stop();
  return 0;
}
