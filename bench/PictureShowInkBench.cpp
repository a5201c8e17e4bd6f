// From the phone's picture-show pen byte to the ink on screen, on a private Xvfb (1920 x 1080) with
// a compositing manager:
//  - PenByteToInk: a UDP 0xF2 datagram on loopback through the real command server, queue, worker,
//    dispatcher and picture-show handler, whose smoothed pointer moves (XTest) reach the full view
//    that draws the ink, until the pixel a third of the way along the move turns blue (XGetImage on
//    a second connection);
//  - BareXTestMove: one XTest pointer move and XSync on a connection of its own: the floor of the
//    path.
// Prints p50/p99 and the ratio.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <vector>

#include "core/notify/Singleton.h"
#include "picture/show/PictureShowClass.h"
#include "picture/show/ZLPictureShowHandler.h"
#include "presenter/overlays/XlibThreads.h"

// After Qt: Xlib's macros clash with its names.
#include "bench/BenchFolder.h"
#include "bench/PacketToScreen.h"
#include "bench/PrivateScreen.h"
#include <X11/extensions/XTest.h>

namespace {

using namespace packet_to_screen;

constexpr int kStep = 30;  // screen pixels between pen points
// The full view shows an 800 x 600 photo at (300, 40), 1320 x 990.
constexpr int kLeft = 340;
constexpr int kRight = 1580;
constexpr int kTop = 80;

Percentiles g_pen;
Percentiles g_bare;

std::vector<uint8_t> PenBytes(uint8_t command, int x, int y) {
  const int px = x * 65536 / 1920;
  const int py = y * 65536 / 1080;
  return {0, command, static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px), static_cast<uint8_t>(py >> 8),
          static_cast<uint8_t>(py)};
}

bool OpenFullView() {
  static const BenchFolder folder("corvane-picture-show-bench");
  const std::filesystem::path photo = folder.Path() / "white.png";
  QImage white(800, 600, QImage::Format_RGB32);
  white.fill(Qt::white);
  white.save(QString::fromStdString(photo.string()));
  PictureShowClass* show = Singleton<PictureShowClass>::Instance();
  const QImage decoded = PictureShowClass::ReadPhoto(photo);
  const bool open = show->CreateTemplate("00", u"", u"") && show->AddPictureIntoPicControl(decoded, photo, 1) &&
                    show->AddPictureIntoPicControl(decoded, photo, 2) && show->RequestFullPicture(1);
  show->SetPenColor(0x00FF0000u);  // blue
  return open;
}

void PenByteToInk(benchmark::State& state) {
  if (!OpenFullView()) {
    state.SkipWithError("the full view did not open");
    return;
  }
  ZLPictureShowHandler handler;
  PcSide pc(handler);
  const std::vector<double> samples =
      TimePenWalk(state, pc.Port(), PenWalk{kLeft, kRight, kTop, kStep, 30}, 0xF0, PenBytes, IsBlue);
  g_pen = ReportMicroseconds(state, samples);
  Singleton<PictureShowClass>::Instance()->CloseAllWindows();
}
BENCHMARK(PenByteToInk)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void BareXTestMove(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  int x = kLeft;
  const std::vector<double> samples = TimeIterations(
      state,
      [&] {
        XTestFakeMotionEvent(display, -1, x, kTop, CurrentTime);
        XSync(display, False);
        return true;
      },
      "", [&] { x = x + kStep > kRight ? kLeft : x + kStep; });
  XCloseDisplay(display);
  g_bare = ReportMicroseconds(state, samples);
}
BENCHMARK(BareXTestMove)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  XlibThreads::Init();
  PrivateScreen screen;
  if (!screen.Start(argc, argv)) return 1;
  RunBenchmarksLoggingTo("corvane_picture_show_ink_bench", argc, argv);
  PrintRatio("pen byte to ink / bare XTest move", g_pen, g_bare);
  return 0;
}
