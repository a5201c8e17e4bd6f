#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "companions/boardcamera/BlackboardController.h"
#include "companions/boardcamera/BoardEyeCorrectUtils.h"
#include "companions/boardcamera/CameraUtils.h"
#include "companions/tests/BoardCameraSim.h"
#include "companions/tests/BoardCameraWindows.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "platform/paths/KnownFolders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OffscreenApp.h"

namespace {

namespace camera_sim = board_camera_sim;
using corvane::test::LogCapture;
using corvane::test::PumpUntil;

// What the controller handed to the picture viewer.
struct ViewerCalls {
  int loadingPages = 0;
  std::vector<int> progress;
  std::vector<std::wstring> pictures;
  QWidget* pictureWindow = nullptr;

  BlackboardController::PictureViewer Viewer() {
    BlackboardController::PictureViewer viewer;
    viewer.insertPicture = [this](const std::wstring& path) {
      pictures.push_back(path);
      return true;
    };
    viewer.showLoading = [this] {
      ++loadingPages;
      return true;
    };
    viewer.setProgress = [this](int percent) { progress.push_back(percent); };
    viewer.pictureWindow = [this] { return pictureWindow; };
    return viewer;
  }
};

int CountLines(LogCapture& log, const std::string& text) {
  const auto lines = log.Lines();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

// Runs the GUI thread's events for `duration`, for what must not happen in that time.
void PumpFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::vector<std::filesystem::path> FilesIn(const std::wstring& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(CommonUtils::WideToUtf8(folder))) {
    files.push_back(entry.path());
  }
  return files;
}

// A board camera that corrects its photos, and the controller that watches it.
class BlackboardControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Singleton<ApplicationSetting>::Instance()->Init();
    sim_board_camera::UseScenario({sim_board_camera::BoardCamera("黑板相机")});
    ASSERT_TRUE(Singleton<CameraUtils>::Instance()->WriteCustomData(camera_sim::kIdentityCalibration));
    controller_ = std::make_unique<BlackboardController>();
    controller_->SetPictureViewer(calls_.Viewer());
  }

  // Presses the photo button and waits until the camera's flag is back to 0.
  void PressAndWaitForTheFlagCleared() {
    camera_sim::ClearLog();
    ASSERT_TRUE(camera_sim::PressPhotoButton());
    ASSERT_TRUE(PumpUntil([] { return camera_sim::PropertyCalls("property_set", 8) > 0; }));
  }

  void PressAndWaitForPictures(std::size_t count) {
    PressAndWaitForTheFlagCleared();
    ASSERT_TRUE(PumpUntil([&] { return calls_.pictures.size() >= count; })) << "no picture handed over";
  }

  board_camera_windows::TestApplication application_;
  ViewerCalls calls_;
  std::unique_ptr<BlackboardController> controller_;
};

TEST_F(BlackboardControllerTest, NamesAndFolders) {
  const QRegularExpression time("^\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d{3}$");
  EXPECT_TRUE(time.match(QString::fromStdWString(BlackboardController::CreateTimeName())).hasMatch());
  const QRegularExpression unique(
      "^\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d{3}_[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  const std::wstring first = BlackboardController::CreateUniqueName();
  EXPECT_TRUE(unique.match(QString::fromStdWString(first)).hasMatch()) << CommonUtils::WideToUtf8(first);
  EXPECT_NE(first, BlackboardController::CreateUniqueName());
  EXPECT_EQ(Singleton<ApplicationSetting>::Instance()->GetClientReceiveDirectory() + L"Boardora",
            controller_->PictureFolder());
  EXPECT_EQ(std::filesystem::path(platform::KnownFolders::UserTemp()) / "Corvane" / "Boardora",
            std::filesystem::path(CommonUtils::WideToUtf8(controller_->WorkFolder())));
  EXPECT_TRUE(std::filesystem::is_directory(CommonUtils::WideToUtf8(controller_->PictureFolder())));
  EXPECT_TRUE(std::filesystem::is_directory(CommonUtils::WideToUtf8(controller_->WorkFolder())));
  EXPECT_TRUE(controller_->IsCameraAvailable());
  EXPECT_EQ("Boardora", BlackboardController::WindowTitle().toStdString());
}

TEST_F(BlackboardControllerTest, APressBecomesABoardPictureAndOnlyTheFirstShowsTheLoadingPage) {
  PressAndWaitForPictures(1);
  ASSERT_EQ(1u, calls_.pictures.size());
  const std::filesystem::path picture(CommonUtils::WideToUtf8(calls_.pictures[0]));
  EXPECT_EQ(std::filesystem::path(CommonUtils::WideToUtf8(controller_->PictureFolder())), picture.parent_path());
  EXPECT_TRUE(QRegularExpression("^\\d{4}(_\\d\\d){5}_\\d{3}\\.jpg$")
                  .match(QString::fromStdString(picture.filename().string()))
                  .hasMatch())
      << picture;
  EXPECT_EQ(QSize(1600, 920), QImage(QString::fromStdWString(calls_.pictures[0])).size());
  EXPECT_EQ(1, calls_.loadingPages);
  EXPECT_EQ((std::vector<int>{50, 100}), calls_.progress);

  PressAndWaitForPictures(2);
  EXPECT_EQ(2u, calls_.pictures.size());
  EXPECT_EQ(1, calls_.loadingPages) << "the second photo of the run shows no loading page";
  EXPECT_EQ((std::vector<int>{50, 100}), calls_.progress);
  // The corrected photos stay where they were made.
  const auto corrected = FilesIn(controller_->WorkFolder());
  EXPECT_EQ(2, std::count_if(corrected.begin(), corrected.end(), [](const std::filesystem::path& file) {
              return file.filename().string().find("_corrected.jpg") != std::string::npos;
            }));
}

TEST_F(BlackboardControllerTest, AModalDialogTakesThePressUnlessThePictureWindowIsOpen) {
  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  ASSERT_TRUE(PumpUntil([&] { return QApplication::activeModalWidget() == &dialog; }));
  {
    LogCapture log;
    PressAndWaitForTheFlagCleared();
    EXPECT_TRUE(log.Contains("Exist modal window"));
    EXPECT_TRUE(calls_.pictures.empty());
    EXPECT_EQ(0, calls_.loadingPages) << "the first photo of the run is still to come";
  }
  QWidget pictureWindow;
  calls_.pictureWindow = &pictureWindow;
  PressAndWaitForPictures(1);
  EXPECT_EQ(1, calls_.loadingPages);
  calls_.pictureWindow = nullptr;
  dialog.close();
  PressAndWaitForPictures(2);
}

TEST_F(BlackboardControllerTest, AFailedPhotoEndsTheStepAndTheNextPressWorks) {
  // A camera whose calibration is gone: its photos cannot be corrected.
  BoardEyeCorrectUtils* boardEye = Singleton<BoardEyeCorrectUtils>::Instance();
  ASSERT_TRUE(Singleton<CameraUtils>::Instance()->WriteCustomData(std::string(64, '\0')));
  boardEye->ReloadCorrector();
  PressAndWaitForTheFlagCleared();
  EXPECT_TRUE(calls_.pictures.empty());
  ASSERT_TRUE(Singleton<CameraUtils>::Instance()->WriteCustomData(camera_sim::kIdentityCalibration));
  boardEye->ReloadCorrector();
  PressAndWaitForPictures(1);
  EXPECT_EQ(1, calls_.loadingPages);
  EXPECT_TRUE(calls_.progress.empty()) << "the first photo of the run was the failed one";
}

TEST_F(BlackboardControllerTest, ABurstOfReportsMakesOneCheckNowAndOneAfterTheWait) {
  LogCapture log;
  std::thread notifications([this] {
    for (int i = 0; i < 5; ++i) {
      if (i % 2 == 0) {
        controller_->RequestInsertCheck(true);
      } else {
        controller_->RequestRemoveCheck(true);
      }
    }
  });
  notifications.join();
  ASSERT_TRUE(PumpUntil([&] { return CountLines(log, "begin checking take photo flag") >= 2; }));
  // The second check's wait: a further report would be needed for a third one.
  PumpFor(std::chrono::milliseconds(2500));
  EXPECT_EQ(2, CountLines(log, "begin checking take photo flag"));
}

TEST_F(BlackboardControllerTest, UnpluggingStopsThePollingAndPluggingResumesIt) {
  LogCapture log;
  ASSERT_TRUE(camera_sim::Unplug());
  controller_->RequestRemoveCheck(true);
  ASSERT_TRUE(PumpUntil([&] { return log.Contains("stop checking take photo flag"); }));
  EXPECT_FALSE(controller_->IsCameraAvailable());
  camera_sim::ClearLog();
  PumpFor(std::chrono::milliseconds(1100));
  EXPECT_EQ(0, camera_sim::PropertyCalls("property_get", 8)) << "the photo button is still polled";

  ASSERT_TRUE(camera_sim::Plug());
  controller_->RequestInsertCheck(true);
  ASSERT_TRUE(PumpUntil([] { return camera_sim::PropertyCalls("property_get", 8) > 0; }));
  EXPECT_TRUE(log.Contains("begin checking take photo flag"));
  EXPECT_TRUE(controller_->IsCameraAvailable());
  PressAndWaitForPictures(1);
}

}  // namespace
