#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "companions/boardcamera/BoardEyeCorrectUtils.h"
#include "companions/boardcamera/BoardEyeCorrector.h"
#include "companions/boardcamera/BoardEyeCorrectorV2.h"
#include "companions/boardcamera/BoardEyeJson.h"
#include "companions/boardcamera/BoardEyeParamLoader.h"
#include "companions/boardcamera/CameraUtils.h"
#include "companions/tests/BoardCameraSim.h"
#include "companions/tests/SimBoardCamera.h"
#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "tests/support/LogCapture.h"

namespace {

namespace sim = sim_board_camera;
using corvane::test::LogCapture;

const char* const kSecondGeneration = board_camera_sim::kIdentityCalibration;
const char kFirstGenerationLackingD4[] =
    R"({"K1": 2592, "K2": 0, "K3": 1296, "K4": 0, "K5": 2592, "K6": 972, "K7": 0, "K8": 0, "K9": 1,
        "D1": 0, "D2": 0, "D3": 0})";

TEST(BoardEyeParamTest, TextsReadAsTheirClassAllows) {
  EXPECT_FALSE(CalibrateParamV2::FromJsonText(kSecondGeneration).IsEmpty());
  EXPECT_FALSE(CalibrateParamV1::FromJsonText(kSecondGeneration).IsEmpty());
  EXPECT_TRUE(CalibrateParamV1::FromJsonText(kFirstGenerationLackingD4).IsEmpty()) << "every key is needed";
  EXPECT_TRUE(CalibrateParamV2::FromJsonText(R"({"K1_V2": "1", "K2_V2": 1, "K3_V2": 1, "K4_V2": 1,
                                                 "D1_V2": 0, "D2_V2": 0})")
                  .IsEmpty())
      << "a member of the wrong type";
  const LocateParamV2 partial = LocateParamV2::FromJsonText(R"({"H1_V2": 2, "H5_V2": 3})");
  EXPECT_EQ((std::array<double, 9>{2, 0, 0, 0, 3, 0, 0, 0, 0}), partial.values);
  EXPECT_TRUE(LocateParamV2::FromJsonText(R"({"H1_V2": 2, "H5_V2": [3]})").IsEmpty());
  EXPECT_TRUE(LocateParamV1::FromJsonText("not json").IsEmpty());
  EXPECT_EQ(1.0, LocateParamV1::kScale);
  LocateParamV1 written;
  written.values = {1.5, 0, -3, 0, 2.25, 7, 0, 0.001, 1};
  EXPECT_EQ(written.values, LocateParamV1::FromJsonText(written.ToJsonText()).values);
}

TEST(BoardEyeParamTest, SavingReplacesTheFileWhole) {
  const std::wstring path = CommonUtils::Utf8ToWide(platform::KnownFolders::UserTemp() + "/板书定位.json");
  LocateParamV2 locate;
  locate.values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(locate.SaveToFile(path));
  EXPECT_EQ(locate.values, LocateParamV2::LoadFromFile(path).values);
  EXPECT_FALSE(locate.SaveToFile(CommonUtils::Utf8ToWide(platform::KnownFolders::UserTemp() + "/无/x.json")));
  EXPECT_TRUE(LocateParamV2::LoadFromFile(L"/nonexistent/x.json").IsEmpty());
}

// A gradient frame of the camera's size, and the same as a JPEG file.
QImage Frame() {
  QImage frame(2592, 1944, QImage::Format_RGB888);
  for (int y = 0; y < frame.height(); ++y) {
    uchar* row = frame.scanLine(y);
    for (int x = 0; x < frame.width(); ++x) {
      row[3 * x] = static_cast<uchar>(x * 255 / 2591);
      row[3 * x + 1] = static_cast<uchar>(y * 255 / 1943);
      row[3 * x + 2] = static_cast<uchar>((x + y) % 256 < 128 ? 60 : 180);
    }
  }
  return frame;
}

// The largest difference of a channel, over a sample of the pictures' pixels.
int LargestDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 5; y < a.height() - 5; y += 37) {
    for (int x = 5; x < a.width() - 5; x += 41) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green())});
    }
  }
  return worst;
}

class BoardEyeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    sim::UseScenario({sim::BoardCamera()});
  }

  static CameraUtils& Camera() { return *Singleton<CameraUtils>::Instance(); }

  static std::wstring Temp(const std::string& name) {
    return CommonUtils::Utf8ToWide(platform::KnownFolders::UserTemp() + "/" + name);
  }

  static void WriteLocate(const std::string& text) {
    std::ofstream(CommonUtils::WideToUtf8(BoardEyeParamLoader::GetLocateFilePath()), std::ios::trunc) << text;
  }

 private:
  int argc_ = 1;
  char name_[16] = "boardeye";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};

TEST_F(BoardEyeTest, TheCamerasSecondGenerationTextWins) {
  ASSERT_TRUE(Camera().WriteCustomData(kSecondGeneration));
  const auto corrector = BoardEyeCorrector::CreateBoardEyeCorrector();
  ASSERT_NE(nullptr, corrector);
  EXPECT_NE(nullptr, dynamic_cast<BoardEyeCorrectorV2*>(corrector.get()));
  EXPECT_TRUE(corrector->IsInitialized());
}

TEST_F(BoardEyeTest, AnIncompleteFirstGenerationTextIsReadTenTimesAndGivesNoCorrector) {
  ASSERT_TRUE(Camera().WriteCustomData(kFirstGenerationLackingD4));
  LogCapture log;
  EXPECT_EQ(nullptr, BoardEyeCorrector::CreateBoardEyeCorrector());
  const auto lines = log.Lines();
  EXPECT_EQ(10, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
              return line.find("incorrect parameter format") != std::string::npos;
            }));
  EXPECT_TRUE(log.Contains("failed to load calibrate parameters from EEPROM"));
}

TEST_F(BoardEyeTest, AnAllZeroLocateFileGivesWayToTheShippedOne) {
  ASSERT_TRUE(Camera().WriteCustomData(kSecondGeneration));
  WriteLocate(R"({"H1_V2": 0, "H5_V2": 0, "H9_V2": 0})");
  LogCapture log;
  const auto corrector = BoardEyeCorrector::CreateBoardEyeCorrector();
  ASSERT_NE(nullptr, corrector);
  EXPECT_TRUE(log.Contains("Locate parameters format incorrect"));
  EXPECT_TRUE(log.Contains("Load parameters from program folder."));
  EXPECT_EQ(LocateParamV2::LoadFromFile(BoardEyeParamLoader::GetShippedLocateFilePath()).values,
            LocateParamV2::FromJsonText(corrector->GetLocateParamText()).values);
}

TEST_F(BoardEyeTest, CalibrationStoresTheSecondGenerationAndCorrectsTheWholeFrame) {
  const QImage frame = Frame();
  const std::wstring picture = Temp("标定照片.jpg");
  ASSERT_TRUE(frame.save(QString::fromStdWString(picture), "JPEG", 95));
  auto& utils = *Singleton<BoardEyeCorrectUtils>::Instance();
  ASSERT_TRUE(utils.Calibrate(86, picture));
  std::string text;
  ASSERT_TRUE(Camera().ReadCustomData(&text));
  EXPECT_EQ(2592, CalibrateParamV2::FromJsonText(text).values[0]);
  const LocateParamV2 locate = LocateParamV2::LoadFromFile(BoardEyeParamLoader::GetLocateFilePath());
  EXPECT_DOUBLE_EQ(1600.0 / 2592, locate.values[0]);
  EXPECT_DOUBLE_EQ(920.0 / 1944, locate.values[4]);
  const auto corrector = BoardEyeCorrector::CreateBoardEyeCorrector();
  EXPECT_NE(nullptr, dynamic_cast<BoardEyeCorrectorV2*>(corrector.get()));

  const std::wstring photo = Temp("板书.jpg");
  ASSERT_TRUE(utils.Correct(frame.constBits(), 2592, 1944, photo));
  const QImage corrected(QString::fromStdWString(photo));
  ASSERT_EQ(QSize(1600, 920), corrected.size());
  // The whole frame scaled onto the board: the reference is the frame sampled at the same spots.
  const QImage reference = frame.scaled(1600, 920, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  EXPECT_LE(LargestDifference(corrected, reference), 12);
}

TEST_F(BoardEyeTest, CalibrationRefusesAPictureOfAnotherSize) {
  const std::wstring picture = Temp("小标定.jpg");
  ASSERT_TRUE(QImage(1920, 1080, QImage::Format_RGB888).save(QString::fromStdWString(picture), "JPEG"));
  LogCapture log;
  EXPECT_FALSE(Singleton<BoardEyeCorrectUtils>::Instance()->Calibrate(80, picture));
  EXPECT_TRUE(log.Contains("failed to load image"));
}

TEST_F(BoardEyeTest, ASavedTrimCorrectsPhotosLikeTheTrimmedPreview) {
  const QImage written = Frame();
  const std::wstring picture = Temp("定位照片.jpg");
  ASSERT_TRUE(written.save(QString::fromStdWString(picture), "JPEG", 95));
  const QImage frame = QImage(QString::fromStdWString(picture)).convertToFormat(QImage::Format_RGB888);
  auto& utils = *Singleton<BoardEyeCorrectUtils>::Instance();
  ASSERT_TRUE(utils.Calibrate(86, picture));
  ASSERT_TRUE(utils.InitTrimmer(picture));
  EXPECT_EQ(QSize(1600, 920), utils.GetUndistortImage().size());
  const QImage trimmed = utils.UpdateTrimmerAndGetTrimmedImg({0.3, 0.2, 0.7, 0.2, 0.7, 0.8, 0.3, 0.8});
  ASSERT_EQ(QSize(1600, 920), trimmed.size());
  ASSERT_TRUE(utils.SaveLocateParam());
  // T takes (480, 184)-(1120, 736) of the view onto the board; S^-1 halves around the centre;
  // H scales the frame onto the board: T S^-1 H = diag(2.5 * 0.5 * 1600 / 2592, 920 / 0.6 / 920 * 0.5 *
  // 920 / 1944) with the offsets that follow.
  const double sx = 2.5 * 0.5 * 1600 / 2592, sy = (1.0 / 0.6) * 0.5 * 920 / 1944;
  const double tx = 2.5 * (400 - 480), ty = (1.0 / 0.6) * (230 - 184);
  const LocateParamV2 saved = LocateParamV2::LoadFromFile(BoardEyeParamLoader::GetLocateFilePath());
  const std::array<double, 9> expected{sx, 0, tx, 0, sy, ty, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(expected[i], saved.values[i], 1e-3) << i;
  utils.ReloadCorrector();
  const std::wstring photo = Temp("定位后.png");
  ASSERT_TRUE(utils.Correct(frame.constBits(), 2592, 1944, photo));
  EXPECT_LE(LargestDifference(QImage(QString::fromStdWString(photo)), trimmed), 2);
}

TEST_F(BoardEyeTest, ACorrectedPhotoReportsWhetherTheCorrectionWorked) {
  const std::wstring before = Temp("未标定.jpg");
  EXPECT_FALSE(Camera().TakePhotoAndCorrect(L"", L"", before)) << "no calibration in the camera yet";
  EXPECT_FALSE(std::filesystem::exists(CommonUtils::WideToUtf8(before)));
  const std::wstring picture = Temp("标定.jpg");
  ASSERT_TRUE(Frame().save(QString::fromStdWString(picture), "JPEG", 90));
  ASSERT_TRUE(Singleton<BoardEyeCorrectUtils>::Instance()->Calibrate(86, picture));
  const std::wstring after = Temp("板书照片.jpg");
  ASSERT_TRUE(Camera().TakePhotoAndCorrect(L"", L"", after));
  EXPECT_EQ(QSize(1600, 920), QImage(QString::fromStdWString(after)).size());
}

}  // namespace
