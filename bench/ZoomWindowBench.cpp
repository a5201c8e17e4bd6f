// The zoom window's frame at 2x on a 1920 x 1080 screen (a private Xvfb with a desktop of a dozen
// coloured windows): the other windows' Composite pixmaps scaled by XRender into the back buffer and
// copied onto the window, until the server has done it. Beside it, in the same run, the limit: a
// plain XShm capture of the same screen. Reports the time per frame of each and their ratio.
#include <benchmark/benchmark.h>
#include <glog/logging.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/BenchRun.h"
#include "platform/magnification/RootBackground.h"
#include "platform/magnification/ZoomPainter.h"
#include "tests/support/XvfbDisplay.h"
// Composite and XShm last: their macros clash with the names above.
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Screen {
  corvane::test::XvfbDisplay xvfb;
  Display* display = nullptr;
  Window zoom = 0;
  std::unique_ptr<RootBackground> background;
  std::unique_ptr<ZoomPainter> painter;
  XImage* capture = nullptr;
  XShmSegmentInfo segment{};

  bool Start() {
    if (!corvane::test::XvfbDisplay::Installed() || !xvfb.Start("1920x1080")) {
      return false;
    }
    display = XOpenDisplay(nullptr);
    if (display == nullptr || !XShmQueryExtension(display)) {
      return false;
    }
    const Window root = DefaultRootWindow(display);
    XCompositeRedirectSubwindows(display, root, CompositeRedirectAutomatic);
    for (int i = 0; i < 12; ++i) {  // overlapping windows of the desktop
      XSetWindowAttributes attributes{};
      attributes.override_redirect = True;
      attributes.background_pixel = 0x204080UL * (i + 1) & 0xffffff;
      const Window window = XCreateWindow(display, root, 120 * i, 70 * i, 700, 450, 0, CopyFromParent, InputOutput,
                                          CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
      XMapWindow(display, window);
    }
    const XRenderPictFormat* format =
        XRenderFindVisualFormat(display, DefaultVisual(display, DefaultScreen(display)));
    background = std::make_unique<RootBackground>(display, format, kWidth, kHeight);
    background->Take();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    zoom = XCreateWindow(display, root, 0, 0, kWidth, kHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect, &attributes);
    XMapRaised(display, zoom);
    painter = std::make_unique<ZoomPainter>(display, zoom, *background, format, kWidth, kHeight);
    capture = XShmCreateImage(display, DefaultVisual(display, DefaultScreen(display)),
                              DefaultDepth(display, DefaultScreen(display)), ZPixmap, nullptr, &segment, kWidth, kHeight);
    segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(capture->bytes_per_line) * kHeight, IPC_CREAT | 0600);
    segment.shmaddr = capture->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    return true;
  }

  ~Screen() {
    if (capture != nullptr) {
      XShmDetach(display, &segment);
      XDestroyImage(capture);
      shmdt(segment.shmaddr);
    }
    painter.reset();
    background.reset();
    if (display != nullptr) {
      XCloseDisplay(display);
    }
  }
};

std::unique_ptr<Screen> g_screen;

// Made on first use; main takes it down, after the runs.
Screen* TheScreen() {
  if (!g_screen) {
    g_screen = std::make_unique<Screen>();
    if (!g_screen->Start()) {
      g_screen->painter.reset();
    }
  }
  return g_screen->painter ? g_screen.get() : nullptr;
}

double Microseconds(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double, std::micro>(elapsed).count();
}

// One zoom frame and one XShm capture per iteration, each timed until the server has done it.
void ZoomFrameBesideXShmCapture(benchmark::State& state) {
  Screen* screen = TheScreen();
  if (screen == nullptr) {
    state.SkipWithError("no X server of 1920 x 1080 with XShm");
    return;
  }
  std::vector<double> frames;
  std::vector<double> captures;
  int step = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    screen->painter->Paint(2.0, 480 + (step++ % 2), 270);  // the view moves a pixel to and fro
    XSync(screen->display, False);
    const auto painted = std::chrono::steady_clock::now();
    XShmGetImage(screen->display, DefaultRootWindow(screen->display), screen->capture, 0, 0, AllPlanes);
    const auto captured = std::chrono::steady_clock::now();
    frames.push_back(Microseconds(painted - start));
    captures.push_back(Microseconds(captured - painted));
  }
  const double frame = Percentile(frames, 0.5);
  const double capture = Percentile(captures, 0.5);
  state.counters["zoom_frame_us"] = frame;
  state.counters["xshm_capture_us"] = capture;
  state.counters["frame_to_capture"] = capture > 0 ? frame / capture : 0;
}
BENCHMARK(ZoomFrameBesideXShmCapture)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  RunBenchmarksLoggingTo("corvane-zoom-window-bench", argc, argv);
  g_screen.reset();
  return 0;
}
