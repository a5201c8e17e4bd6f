// A press of the board camera's photo button to the finished picture handed to the viewer (the
// controller's 500 ms polling, the next preview frame, correction, enhancement and hand-over) beside
// the correction and enhancement called directly on a frame of the same camera; the difference is
// the polling and the hand-over. The simulated camera streams through the real camera library.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchRun.h"
#include "companions/boardcamera/BlackboardController.h"
#include "companions/boardcamera/BoardEyeCorrectUtils.h"
#include "companions/boardcamera/CameraUtils.h"
#include "companions/tests/BoardCameraSim.h"
#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "picture/image/ImageEnhancementUtils.h"
#include "platform/paths/KnownFolders.h"

namespace {

constexpr int kPictureLimitMs = 30000;

std::wstring BenchTemp(const std::string& name) {
  return CommonUtils::Utf8ToWide(platform::KnownFolders::UserTemp() + "/" + name);
}

bool PrepareCamera() {
  sim_board_camera::UseScenario({sim_board_camera::BoardCamera("黑板相机")});
  return Singleton<CameraUtils>::Instance()->WriteCustomData(board_camera_sim::kIdentityCalibration);
}

void BM_ButtonToPicture(benchmark::State& state) {
  if (!PrepareCamera()) {
    state.SkipWithError("no simulated board camera");
    return;
  }
  BlackboardController controller;
  int pictures = 0;
  BlackboardController::PictureViewer viewer;
  viewer.insertPicture = [&pictures](const std::wstring&) { return ++pictures > 0; };
  controller.SetPictureViewer(viewer);
  std::vector<double> latencies;
  for (auto _ : state) {
    const int before = pictures;
    QElapsedTimer pressed;
    pressed.start();
    board_camera_sim::PressPhotoButton();
    while (pictures == before && pressed.elapsed() < kPictureLimitMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (pictures == before) break;
    latencies.push_back(static_cast<double>(pressed.nsecsElapsed()) / 1e6);
  }
  ReportLatencies(state, latencies);
}

void BM_CorrectAndEnhanceDirectly(benchmark::State& state) {
  if (!PrepareCamera()) {
    state.SkipWithError("no simulated board camera");
    return;
  }
  CameraUtils* camera = Singleton<CameraUtils>::Instance();
  const std::wstring photo = BenchTemp("bench-frame.jpg");
  if (!camera->StartPreview() || !camera->TakePhoto(photo)) {
    state.SkipWithError("no frame from the simulated camera");
    return;
  }
  const QImage frame = QImage(QString::fromStdWString(photo)).convertToFormat(QImage::Format_RGB888);
  const std::wstring corrected = BenchTemp("bench-corrected.jpg");
  const std::wstring enhanced = BenchTemp("bench-enhanced.jpg");
  std::vector<double> latencies;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    if (!Singleton<BoardEyeCorrectUtils>::Instance()->Correct(frame.constBits(), 2592, 1944, corrected) ||
        !Singleton<ImageEnhancementUtils>::Instance()->EnhanceWhiteboardByPath(corrected, enhanced)) {
      break;
    }
    latencies.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  ReportLatencies(state, latencies);
}

BENCHMARK(BM_ButtonToPicture)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorrectAndEnhanceDirectly)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  RunBenchmarksLoggingTo("corvane-board-photo-bench", argc, argv);
  return 0;
}
