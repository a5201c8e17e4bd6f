#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "companions/boardcamera/BlackboardController.h"
#include "companions/tests/CloudDrive.h"
#include "companions/whiteboard/VNController.h"
#include "companions/whiteboard/VnUploadTask.h"
#include "core/notify/Singleton.h"
#include "core/utils/GlobalConfig.h"
#include "phone/tests/HotspotTestSupport.h"
#include "picture/blackboard/BlackboardPictureViewerController.h"
#include "picture/blackboard/BlackboardPictureWindow.h"
#include "picture/tests/BoardWindowDriving.h"
#include "startup/BoardCameraBindings.h"
#include "startup/PhoneFeatureBindings.h"
#include "startup/PhoneFeatures.h"
#include "startup/PictureCompanionBindings.h"
#include "startup/PicturePresenterBindings.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/XcbApplication.h"
#include "tests/support/XvfbDisplay.h"

// After Qt: Xlib's macros clash with its names.
#include "tests/support/ScreenShot.h"
#include "tests/support/X11Desk.h"
#include "tests/support/X11TestPointer.h"
#include "tests/support/X11Windows.h"

// The board camera's photos in the blackboard picture window on a private 1920 x 1080 X server, as
// the program wires them: the camera's calls come from a thread of their own through the hooks
// start-up gives it, the whiteboard link talks to a scripted whiteboard program, and the uploads go
// to the fake cloud drive. Each case runs in a process and a network namespace of its own, so the
// whiteboard link's fixed port is the case's alone.

namespace {

using corvane::test::Near;
using corvane::test::PumpUntil;
using corvane::test::Rgb;
using corvane::test::ScreenShot;
using corvane::test::board::AnswerSaveDialog;
using corvane::test::board::Click;
using corvane::test::board::ClickPage;
using corvane::test::board::Sha256;
using corvane::test::board::UploadBoxes;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kJpegTolerance = 24;
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kGreen{0, 255, 0};

// The courseware record the whiteboard program hands over for each token request.
constexpr char kCoursewareAnswer[] = R"(82:83:{"RemoteId": "课件-1", "SlideId": "slide-7", "Token": "令牌-secret"})";
// A version-5 program whose open courseware lies on the cloud drive.
constexpr char kCoursewareOnCloud[] = R"(80:81:{"State": 1, "IsRemote": true})";

class BoardPhotoScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The link's and the upload's threads stay in the namespace they were made in.
    CORVANE_CASE_IN_OWN_PROCESS();
    if (!corvane::test::XvfbDisplay::Installed()) {
      GTEST_SKIP() << "Xvfb is not installed";
    }
    if (!corvane::test::EnterPrivateNetwork()) {
      GTEST_SKIP() << "needs root and ip(8) for a network namespace of its own";
    }
    ASSERT_TRUE(xvfb_.Start(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight)));
    app_ = corvane::test::MakeXcbApplication(argc_, argv_);
    folder_ = std::filesystem::u8path(corvane::test::CaseFolder()) / std::filesystem::u8path("板书照片");
    std::filesystem::create_directories(folder_);

    drive_ = std::make_unique<CloudDrive>();
    ASSERT_TRUE(drive_->Started());
    const std::string config = corvane::test::CaseFolder() + "/config.ini";
    std::ofstream(config) << "[GENERAL]\nCloudDriveUrl=" << drive_->Origin() << "\nCloudCaFile=" << drive_->CaFile()
                          << "\n";
    GlobalConfig::SetPathForTesting(config);
    Singleton<VnUploadTask>::Instance();
    GlobalConfig::SetPathForTesting(std::string());

    whiteboard_ = std::make_unique<corvane::test::ScriptPeer>(
        std::vector<std::string>{corvane::test::FakePeerScript("whiteboard_program.py"), "--scripted", "--port",
                                 std::to_string(VNController::kPort), "--reply", kCoursewareOnCloud, "--reply",
                                 kCoursewareAnswer});
    ASSERT_TRUE(whiteboard_->WaitFor("port ", std::chrono::seconds(30)));

    // As start-up wires them.
    PhoneFeatures::GiveWindowMakers();
    Singleton<VNController>::Instance()->UseOutward(PhoneFeatureBindings::WhiteboardLink(false, false));
    PictureCompanions::Bind(PictureCompanionBindings::Product());
    PicturePresenterTools::Bind(PicturePresenterBindings::Product());
    ASSERT_TRUE(Singleton<VNController>::Instance()->Start(1));
    camera_ = BoardCameraBindings::PictureViewer();
  }

  void TearDown() override {
    if (app_ == nullptr) {
      return;
    }
    if (BlackboardPictureWindow* window = Window()) {
      delete window;
    }
  }

  // Runs a call of the board camera on a thread of its own, as the camera makes it, while this
  // (the GUI) thread serves the calls it waits for.
  static bool FromCamera(std::function<bool()> call) {
    auto result = std::make_shared<std::atomic<int>>(-1);
    std::thread([call, result] { *result = call() ? 1 : 0; }).detach();
    EXPECT_TRUE(PumpUntil([&] { return *result >= 0; })) << "the camera's call did not come back";
    return *result == 1;
  }

  bool Insert(const std::wstring& photo) {
    return FromCamera([this, photo] { return camera_.insertPicture(photo); });
  }

  std::wstring Photo(const std::string& name, QColor colour) {
    // Larger than the screen's middle, so that the photo covers it whatever the fit.
    return corvane::test::board::Photo(folder_, name, colour, QSize(800, 600));
  }

  // Waits until `object` deleted itself, serving the deletions it asked for as the program's event
  // loop would.
  static bool AwaitGone(const QPointer<QObject>& object) {
    return PumpUntil([&object] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return object.isNull();
    });
  }

  static BlackboardPictureWindow* Window() {
    return Singleton<BlackboardPictureViewerController>::Instance()->GetPictureWindow();
  }

  static std::map<std::wstring, int> UploadStates() {
    return Singleton<BlackboardPictureViewerController>::Instance()->UploadStates();
  }

  // Waits until the window is up and the whiteboard link told it the program takes uploads: the
  // upload bar of the shown photo is then the one of `display`.
  static bool AwaitUploadBar(int display) {
    return PumpUntil([display] { return Window() != nullptr && Window()->ShownUploadBar() == display; });
  }

  // Waits until the middle of the screen shows `colour`, as a person would see it.
  static bool ScreenMiddleShows(const Rgb& colour) {
    return PumpUntil([&colour] {
      const ScreenShot shot;
      return shot.Ok() && Near(shot.Pixel(kScreenWidth / 2, kScreenHeight / 2), colour, kJpegTolerance);
    });
  }

  // Openbox on the screen, so that the keyboard focus goes to a new window and follows the clicks.
  void StartWindowManager() {
    if (::access(corvane::test::X11Desk::kOpenbox, X_OK) != 0) {
      GTEST_SKIP() << "openbox is not installed";
    }
    desk_ = std::make_unique<corvane::test::X11Desk>();
    ASSERT_TRUE(desk_->Ok());
    ASSERT_TRUE(desk_->StartWindowManager());
  }

  // Keeps the screen as `name`.png in CORVANE_TEST_SHOTS, when set, for a person to look at.
  static void Shoot(const std::string& name) {
    QCoreApplication::processEvents();
    const char* folder = std::getenv("CORVANE_TEST_SHOTS");
    if (folder != nullptr) {
      std::filesystem::create_directories(folder);
      EXPECT_TRUE(ScreenShot().SavePng(std::string(folder) + "/board-" + name + ".png")) << name;
    }
  }

  corvane::test::XvfbDisplay xvfb_;
  std::unique_ptr<corvane::test::X11Desk> desk_;
  int argc_ = 1;
  char name_[24] = "corvane_board_photos";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  std::filesystem::path folder_;
  std::unique_ptr<CloudDrive> drive_;
  std::unique_ptr<corvane::test::ScriptPeer> whiteboard_;
  BlackboardController::PictureViewer camera_;
};

TEST_F(BoardPhotoScenarioTest, PhotosNewestFirstInOneWindowAndANewWindowTakesThemAll) {
  const std::wstring first = Photo("第一张板书.jpg", Qt::red);
  const std::wstring second = Photo("第二张板书.jpg", Qt::blue);
  ASSERT_TRUE(Insert(first));
  ASSERT_TRUE(AwaitUploadBar(BlackboardPictureWindow::kNotUploaded));
  QPointer<BlackboardPictureWindow> window = Window();
  EXPECT_TRUE(window->PageBar()->isHidden());
  ASSERT_TRUE(ScreenMiddleShows(kRed));

  ASSERT_TRUE(Insert(second));
  EXPECT_EQ(Window(), window.data());
  ASSERT_EQ(window->PictureCount(), 2);
  EXPECT_EQ(window->FileNameAt(0), second);
  EXPECT_EQ(window->FileNameAt(1), first);
  EXPECT_TRUE(window->PageBar()->isVisible());
  EXPECT_TRUE(ScreenMiddleShows(kBlue)) << "the newest photo in front";
  Shoot("two-photos");

  Click(window->CloseBar());
  ASSERT_TRUE(AwaitGone(window.data()));
  ASSERT_EQ(Window(), nullptr);

  const std::wstring third = Photo("第三张板书.jpg", Qt::green);
  ASSERT_TRUE(Insert(third));
  ASSERT_TRUE(AwaitUploadBar(BlackboardPictureWindow::kNotUploaded));
  ASSERT_EQ(Window()->PictureCount(), 3);
  EXPECT_EQ(Window()->FileNameAt(0), third);
  EXPECT_EQ(Window()->FileNameAt(1), second);
  EXPECT_EQ(Window()->FileNameAt(2), first);
  EXPECT_TRUE(Window()->PageBar()->isVisible());
  EXPECT_TRUE(ScreenMiddleShows(kGreen));
  Shoot("new-window-three-photos");
  ClickPage(Window(), "Next");
  ClickPage(Window(), "Next");
  EXPECT_TRUE(ScreenMiddleShows(kRed)) << "the oldest photo last";
}

TEST_F(BoardPhotoScenarioTest, TheClickedPhotoIsUploadedAndANoSpaceAnswerAsksForAReupload) {
  StartWindowManager();
  if (IsSkipped() || HasFatalFailure()) {
    return;
  }
  ASSERT_TRUE(drive_->Answer("create", 200, R"({"error_code": 44001})"));
  const std::wstring older = Photo("旧的板书.jpg", Qt::red);
  const std::wstring newer = Photo("新的板书.jpg", Qt::blue);
  ASSERT_TRUE(Insert(older));
  ASSERT_TRUE(Insert(newer));
  ASSERT_TRUE(AwaitUploadBar(BlackboardPictureWindow::kNotUploaded));
  BlackboardPictureWindow* window = Window();

  // "Upload to VN" on the newer photo, then to the older one before the whiteboard program's
  // answer reaches the window.
  Click(window->UploadBar(BlackboardPictureWindow::kNotUploaded));
  ClickPage(window, "Next");
  ASSERT_EQ(window->CurrentFileName(), older);
  ASSERT_TRUE(whiteboard_->WaitFor("frame 82 ", std::chrono::seconds(30))) << "no token request";
  ASSERT_TRUE(PumpUntil([&] { return UploadStates()[newer] != BlackboardPictureWindow::kNotUploaded; }));
  ASSERT_TRUE(drive_->AwaitRequest("/form"));
  bool formSeen = false;
  for (const CloudDrive::Request& request : drive_->Requests()) {
    if (request.path == "/form") {
      formSeen = true;
      EXPECT_EQ(request.fileName, "新的板书.jpg") << "the clicked photo, not the one shown";
    }
  }
  EXPECT_TRUE(formSeen);

  // The drive has no room: the newer photo failed, the older one shown keeps its bar.
  ASSERT_TRUE(PumpUntil([&] { return UploadStates()[newer] == BlackboardPictureWindow::kUploadFailed; }));
  EXPECT_EQ(window->ShownUploadBar(), BlackboardPictureWindow::kNotUploaded);
  EXPECT_TRUE(UploadBoxes().empty()) << "the result waits for its photo";
  EXPECT_TRUE(ScreenMiddleShows(kRed));

  ClickPage(window, "Previous");
  EXPECT_EQ(window->ShownUploadBar(), BlackboardPictureWindow::kUploadFailed);
  PictureWindowToolBar* reupload = window->UploadBar(BlackboardPictureWindow::kUploadFailed);
  EXPECT_EQ(reupload->LastToolButton()->text(), "Reupload");
  std::vector<QPointer<UploadMessageBox>> boxes = UploadBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  QPointer<UploadMessageBox> box = boxes[0];
  EXPECT_EQ(box->findChild<QLabel*>()->text(), UploadMessageBox::TextFor(6));
  // Its three seconds are the test's to end: the timer is held and fired below.
  QTimer* closeTimer = box->findChild<QTimer*>();
  ASSERT_NE(closeTimer, nullptr);
  EXPECT_EQ(closeTimer->interval(), 3000);
  ASSERT_TRUE(closeTimer->isActive());
  closeTimer->stop();
  ASSERT_TRUE(PumpUntil([&] {
    return box->isVisible() && box->isActiveWindow() &&
           corvane::test::StateOf(desk_->display(), box->winId()).mapped;
  })) << "the window manager shows the new box and gives it the focus";
  // Where the X server shows the box, not geometry(): Qt asks the server where a window is when a
  // configure notice comes, and one read while openbox still held the unmapped box in its new
  // frame at the screen's corner leaves (0, 0) there, with the box shown centred.
  const corvane::test::X11WindowState shown = corvane::test::StateOf(desk_->display(), box->winId());
  const QRect place(shown.x, shown.y, shown.width, shown.height);
  EXPECT_NEAR(place.x() + place.width() / 2, kScreenWidth / 2, 1) << "centred on the screen";
  EXPECT_NEAR(place.y() + place.height() / 2, kScreenHeight / 2, 1) << "centred on the screen";
  ASSERT_TRUE(PumpUntil([&] {
    const ScreenShot shot;
    return Near(shot.Pixel(place.left() + 4, place.center().y()), Rgb{51, 51, 51}, 40);
  })) << "the dark box shows on the screen";
  Shoot("no-space-box");

  // A click on the photo hides the box; its timer still takes it away.
  corvane::test::X11TestPointer pointer;
  ASSERT_TRUE(pointer.Ok());
  pointer.MoveTo(kScreenWidth / 2, kScreenHeight / 4);
  pointer.Press();
  pointer.Release();
  ASSERT_TRUE(PumpUntil([&] { return box->isHidden(); })) << "a click elsewhere hides the box";
  EXPECT_TRUE(ScreenMiddleShows(kBlue));
  QMetaObject::invokeMethod(closeTimer, "timeout");
  ASSERT_TRUE(AwaitGone(box.data())) << "gone when its timer fires";
  EXPECT_TRUE(UploadBoxes().empty());

  // A window made later shows "Reupload" for that photo, and no second box.
  Click(window->CloseBar());
  ASSERT_TRUE(AwaitGone(window));
  const std::wstring third = Photo("第三张板书.jpg", Qt::green);
  ASSERT_TRUE(Insert(third));
  ASSERT_TRUE(AwaitUploadBar(BlackboardPictureWindow::kNotUploaded));
  ClickPage(Window(), "Next");
  ASSERT_EQ(Window()->CurrentFileName(), newer);
  EXPECT_EQ(Window()->ShownUploadBar(), BlackboardPictureWindow::kUploadFailed);
  EXPECT_TRUE(ScreenMiddleShows(kBlue));
  EXPECT_TRUE(UploadBoxes().empty());
  Shoot("later-window-reupload");
}

TEST_F(BoardPhotoScenarioTest, SaveOntoThePhotoLeavesItAndSaveOverAnotherFileReplacesIt) {
  const std::wstring photo = Photo("要保存的板书.jpg", Qt::red);
  ASSERT_TRUE(Insert(photo));
  ASSERT_TRUE(AwaitUploadBar(BlackboardPictureWindow::kNotUploaded));
  const std::filesystem::path source = platform::TextCodec::WideToPath(photo);
  const QByteArray before = Sha256(source);
  ASSERT_FALSE(before.isEmpty());
  const std::filesystem::path desktop =
      std::filesystem::u8path(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString());
  std::filesystem::create_directories(desktop);

  QString proposed;
  AnswerSaveDialog(QString::fromStdString(source.u8string()), &proposed);
  Click(Window()->SaveBar());
  EXPECT_EQ(proposed.toStdString(), (desktop / std::filesystem::u8path("要保存的板书.jpg")).u8string());
  EXPECT_EQ(Sha256(source), before) << "the photo saved onto itself is unchanged";
  EXPECT_TRUE(ScreenMiddleShows(kRed));

  const std::filesystem::path other = std::filesystem::u8path(corvane::test::CaseFolder()) /
                                      std::filesystem::u8path("别的文件夹") / std::filesystem::u8path("旧照片.jpg");
  std::filesystem::create_directories(other.parent_path());
  std::ofstream(other) << "an older picture";
  AnswerSaveDialog(QString::fromStdString(other.u8string()), &proposed);
  Click(Window()->SaveBar());
  EXPECT_EQ(Sha256(other), before) << "the other file is replaced by the photo";
  EXPECT_EQ(Sha256(source), before);
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(other.parent_path())) {
    left.push_back(entry.path());
  }
  EXPECT_EQ(left, std::vector<std::filesystem::path>{other}) << "no temporary file left";
}

TEST_F(BoardPhotoScenarioTest, TheLoadingPageHidesTheInsertAndSaveBars) {
  ASSERT_TRUE(Insert(Photo("黑板.jpg", Qt::red)));
  ASSERT_TRUE(AwaitUploadBar(BlackboardPictureWindow::kNotUploaded));
  BlackboardPictureWindow* window = Window();
  ASSERT_TRUE(PumpUntil([&] { return window->InsertBar()->isVisible(); })) << "a version-5 program takes photos";
  EXPECT_TRUE(window->SaveBar()->isVisible());
  ASSERT_TRUE(ScreenMiddleShows(kRed));
  Shoot("photo-with-bars");

  ASSERT_TRUE(FromCamera([this] { return camera_.showLoading(); }));
  FromCamera([this] {
    camera_.setProgress(40);
    return true;
  });
  ASSERT_TRUE(PumpUntil([&] { return window->CurrentPage() == 2; }));
  EXPECT_FALSE(window->InsertBar()->isVisible());
  EXPECT_FALSE(window->SaveBar()->isVisible());
  EXPECT_EQ(window->ShownUploadBar(), BlackboardPictureWindow::kNoUploadBar);
  ASSERT_TRUE(PumpUntil([] {
    const ScreenShot shot;
    return shot.Ok() && !Near(shot.Pixel(kScreenWidth / 2, kScreenHeight / 2), kRed, 100);
  })) << "the photo gives way to the loading page";
  Shoot("loading-page");

  ASSERT_TRUE(Insert(Photo("黑板二.jpg", Qt::blue)));
  ASSERT_TRUE(PumpUntil([&] { return window->CurrentPage() == 0; }));
  EXPECT_TRUE(window->InsertBar()->isVisible());
  EXPECT_TRUE(window->SaveBar()->isVisible());
  EXPECT_TRUE(ScreenMiddleShows(kBlue));
}

}  // namespace
