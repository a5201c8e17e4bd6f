#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "companions/boardcamera/CameraUtils.h"
#include "companions/boardcamera/TakePhotoFlagGuard.h"
#include "companions/tests/SimBoardCamera.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "tests/support/LogCapture.h"

namespace {

namespace sim = sim_board_camera;
using corvane::test::LogCapture;

CameraTiming ShortCameraTiming() {
  CameraTiming timing;
  timing.photoLimit = std::chrono::milliseconds(3000);
  return timing;
}

class CameraUtilsTest : public ::testing::Test {
 protected:
  // The auto-stop timer belongs to this thread's event loop.
  void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

  std::unique_ptr<CameraUtils> Camera() {
    return std::make_unique<CameraUtils>(sim::LibraryPath(), ShortCameraTiming());
  }

  static void ConfigureCameraIndex(int index) {
    std::filesystem::create_directories(GetConfigDirectoryA());
    std::ofstream(GetConfigDirectoryA() + "/config.ini", std::ios::trunc)
        << "[GENERAL]\nBlackboardCameraIndex=" << index << "\n";
    Singleton<ApplicationSetting>::Instance()->Init();
  }

  static std::string TempPath(const std::string& name) { return platform::KnownFolders::UserTemp() + "/" + name; }

 private:
  int argc_ = 1;
  char name_[8] = "camera";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};

struct ChoiceCase {
  const char* name;
  int configured;
  std::vector<bool> matching;  // per camera: the board camera's identity or another one
  int expected;                // -1: none chosen
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// The camera library reads its scenario once a process, so each case runs alone.
class CameraChoiceTest : public CameraUtilsTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(CameraChoiceTest, ChoosesTheBoardCamera) {
  const ChoiceCase& c = GetParam();
  std::vector<Json::Value> cameras;
  for (bool matching : c.matching) {
    cameras.push_back(matching ? sim::BoardCamera() : sim::Camera("文档相机", 0x1234, 1, {sim::Format(640, 480)}));
  }
  sim::UseScenario(cameras);
  ConfigureCameraIndex(c.configured);
  auto camera = Camera();
  EXPECT_EQ(c.expected != -1, camera->IsDeviceSelected());
  if (c.expected != -1) {
    // Choosing a camera clears its photo flag.
    const auto writes = sim::PropertyWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(std::to_string(c.expected) + ":8=0", writes.front());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraChoiceTest,
                         ::testing::Values(ChoiceCase{"ConfiguredIndexMatches", 1, {true, true}, 1},
                                           ChoiceCase{"ConfiguredIndexDoesNotMatch", 0, {false, true}, 1},
                                           ChoiceCase{"ConfiguredIndexOutOfRange", 7, {false, true}, 1},
                                           ChoiceCase{"TwoMatchingTheConfiguredOneNot", 1, {true, false, true}, 0},
                                           ChoiceCase{"NoMatchingCamera", 0, {false, false}, -1}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

struct ResolutionCase {
  const char* name;
  std::vector<Json::Value> formats;
  int width, height;  // of the frames the chosen format streams
};

void PrintTo(const ResolutionCase& c, std::ostream* os) { *os << c.name; }

// The size of the frames the camera streams, seen by a second preview callback on its stream.
std::atomic<int32_t> streamedFrameWidth{0};
std::atomic<int32_t> streamedFrameHeight{0};

void RecordStreamedFrameSize(uint8_t*, int32_t, const FrameInfo* info) {
  streamedFrameHeight = info->height;
  streamedFrameWidth = info->width;
}

class CameraResolutionTest : public CameraUtilsTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(CameraResolutionTest, StreamsTheChosenFormat) {
  const ResolutionCase& c = GetParam();
  sim::UseScenario({sim::Camera("板书相机", 0x1BCF, 1, c.formats)});
  auto camera = Camera();
  ASSERT_TRUE(camera->IsDeviceSelected());
  ASSERT_TRUE(sim::AddPreviewCallback(&RecordStreamedFrameSize));
  ASSERT_TRUE(camera->StartPreview());
  for (int wait = 0; wait < 1000 && streamedFrameWidth == 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(c.width, streamedFrameWidth.load());
  EXPECT_EQ(c.height, streamedFrameHeight.load());
}

// Formats are listed in the order given; only MJPG counts, the full photo size first, else the
// nearest pixel count, else the first entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraResolutionTest,
    ::testing::Values(
        ResolutionCase{"FullPhotoSize", {sim::Format(1920, 1080), sim::Format(2592, 1944)}, 2592, 1944},
        ResolutionCase{"NearestToThePhotoSize", {sim::Format(1280, 720), sim::Format(1920, 1080)}, 1920, 1080},
        ResolutionCase{"FirstEntryWithoutMjpg",
                       {sim::Format(1280, 720, "YUY2"), sim::Format(2592, 1944, "YUY2")},
                       1280,
                       720}),
    [](const ::testing::TestParamInfo<ResolutionCase>& info) { return std::string(info.param.name); });

TEST_F(CameraUtilsTest, PhotoIsTheFrameTopDownWithItsColours) {
  sim::UseScenario({sim::BoardCamera()});
  auto camera = Camera();
  const std::string path = TempPath("板书照片.png");
  ASSERT_TRUE(camera->TakePhoto(CommonUtils::Utf8ToWide(path)));
  const QImage photo(QString::fromStdString(path));
  ASSERT_EQ(QSize(2592, 1944), photo.size());
  // The scene's top band carries the frame number, whose first bits are 0: black; below it white
  // and then yellow bars (the camera's first rows are the scene's last).
  auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
  };
  EXPECT_TRUE(near(Qt::black, photo.pixelColor(0, 0))) << photo.pixelColor(0, 0).name().toStdString();
  EXPECT_TRUE(near(Qt::white, photo.pixelColor(10, 1943)));
  EXPECT_TRUE(near(QColor(255, 255, 0), photo.pixelColor(486, 1000)))
      << photo.pixelColor(486, 1000).name().toStdString();
}

TEST_F(CameraUtilsTest, FramesOfAnotherSizeNeverMakeAPhoto) {
  sim::UseScenario({sim::Camera("VK-WB", 0x1234, 9, {sim::Format(1920, 1080), sim::Format(1280, 720)})});
  LogCapture log;
  auto camera = Camera();
  const std::string path = TempPath("小照片.png");
  EXPECT_FALSE(camera->TakePhoto(CommonUtils::Utf8ToWide(path)));
  EXPECT_TRUE(log.Contains("error cause by wrong frame size."));
  EXPECT_TRUE(log.Contains("take photo failed"));
  // Later frames find the request withdrawn.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CameraUtilsTest, PhotoIntoAFolderThatCannotBeWrittenFails) {
  sim::UseScenario({sim::BoardCamera()});
  auto camera = Camera();
  EXPECT_FALSE(camera->TakePhoto(CommonUtils::Utf8ToWide(TempPath("没有/照片.png"))));
}

TEST_F(CameraUtilsTest, CustomDataRoundTripsUpToItsLimit) {
  sim::UseScenario({sim::BoardCamera()});
  LogCapture log;
  auto camera = Camera();
  std::string text;
  EXPECT_FALSE(camera->ReadCustomData(&text)) << "a fresh camera's memory has no block";
  EXPECT_FALSE(log.Contains("Read EEPROM data failure."));
  const std::string longest(3577, 'x');
  ASSERT_TRUE(camera->WriteCustomData(longest));
  ASSERT_TRUE(camera->ReadCustomData(&text));
  EXPECT_EQ(longest, text.substr(0, text.find('\0')));
  EXPECT_FALSE(camera->WriteCustomData(std::string(3578, 'y')));
  EXPECT_TRUE(log.Contains("custom data too large to store"));
  ASSERT_TRUE(camera->ReadCustomData(&text));
  EXPECT_EQ(longest, text.substr(0, text.find('\0')));
}

TEST_F(CameraUtilsTest, CustomDataOnACameraWithTheSmallMemoryFails) {
  sim::UseScenario({sim::Camera("VK-WB", 0x1BCF, 1, {sim::Format(2592, 1944)}, "DH")});
  auto camera = Camera();
  EXPECT_FALSE(camera->WriteCustomData("{\"K1_V2\": 1}"));
}

TEST_F(CameraUtilsTest, PhotoButtonIsSeenAndClearedByTheGuard) {
  sim::UseScenario({sim::BoardCamera()});
  auto camera = Camera();
  EXPECT_FALSE(camera->IsTakePhotoFlagSet());
  Json::Value press;
  press["op"] = "set_property";
  press["device"] = 0;
  press["page"] = "video";
  press["property"] = 8;
  press["value"] = 2;
  ASSERT_FALSE(sim::Control(press).isNull());
  ASSERT_TRUE(camera->IsTakePhotoFlagSet());
  { TakePhotoFlagGuard guard(*camera, true); }
  const auto writes = sim::PropertyWrites();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ("0:8=0", writes.back());
  EXPECT_FALSE(camera->IsTakePhotoFlagSet());
}

TEST_F(CameraUtilsTest, WithoutACameraLibraryEveryCallFails) {
  auto camera = std::make_unique<CameraUtils>(std::string(CORVANE_BINARY_DIR) + "/lib/libcorvane_incomplete_camera.so",
                                              ShortCameraTiming());
  std::string text;
  int value = 0, flags = 0;
  EXPECT_FALSE(camera->IsDeviceSelected());
  EXPECT_FALSE(camera->StartPreview());
  EXPECT_FALSE(camera->TakePhoto(L"/tmp/x.png"));
  EXPECT_FALSE(camera->ReadCustomData(&text));
  EXPECT_FALSE(camera->WriteCustomData("x"));
  EXPECT_FALSE(camera->GetSharpness(&value, &flags));
  EXPECT_FALSE(camera->SetBoardColor(1));
  EXPECT_FALSE(camera->IsTakePhotoFlagSet());
}

}  // namespace
