#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "companions/tests/CloudDrive.h"
#include "companions/whiteboard/UploadLane.h"
#include "companions/whiteboard/VnUploadTask.h"
#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "core/utils/GlobalConfig.h"
#include "picture/blackboard/BlackboardPictureViewerController.h"
#include "picture/blackboard/BlackboardPictureWindow.h"
#include "picture/blackboard/BoardPhotoUploads.h"
#include "picture/blackboard/CoursewareInfo.h"
#include "picture/blackboard/UploadMessageBox.h"
#include "picture/tests/BoardWindowDriving.h"
#include "picture/viewer/PictureCompanions.h"
#include "picture/viewer/PictureWidget.h"
#include "platform/text/TextCodec.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"

namespace {

using corvane::test::board::AnswerSaveDialog;
using corvane::test::board::Click;
using corvane::test::board::Sha256;

// The board camera's photos reach the window through the controller, as the camera hands them
// over; the whiteboard link's calls are made by the test. The board photos and the upload task
// live in process-wide objects: each case runs in a process of its own, so each starts without them.
class BlackboardPictureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CORVANE_CASE_IN_OWN_PROCESS();
    corvane::test::OffscreenApp();
    WidgetFactory::WindowMakers makers;
    makers.blackboardPictureWindow = [](const std::vector<std::wstring>& names) {
      auto* window = new BlackboardPictureWindow(names);
      window->setAttribute(Qt::WA_DeleteOnClose);
      return window;
    };
    Singleton<WidgetFactory>::Instance()->SetWindowMakers(makers);
    // As start-up binds it: a window's views tell the controller whether the upload is offered.
    PictureCompanions companions;
    companions.offerCoursewareUpload = [this](bool offered) { controller_->SetCoursewareUploadSupport(offered); };
    PictureCompanions::Bind(std::move(companions));
    folder_ = std::filesystem::u8path(corvane::test::CaseFolder()) / std::filesystem::u8path("板书");
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    if (BlackboardPictureWindow* window = controller_->GetPictureWindow()) {
      delete window;
    }
  }

  std::wstring Photo(const std::string& name, QColor colour) {
    return corvane::test::board::Photo(folder_, name, colour);
  }

  BlackboardPictureWindow* Window() { return controller_->GetPictureWindow(); }
  // Once the shown photo, decoded off the GUI thread, has arrived.
  bool Loaded() {
    return corvane::test::PumpUntil([this] { return !Window()->GridWidget(1)->IsLoading(); });
  }

  void ClickPage(const char* caption) { corvane::test::board::ClickPage(Window(), caption); }

  BlackboardPictureViewerController* controller_ = Singleton<BlackboardPictureViewerController>::Instance();
  std::filesystem::path folder_;
};

TEST_F(BlackboardPictureWindowTest, PhotosNewestFirstAndANewWindowTakesThemAll) {
  const std::wstring first = Photo("第一张.jpg", Qt::red);
  const std::wstring second = Photo("第二张.jpg", Qt::blue);
  ASSERT_TRUE(controller_->InsertPicture(first));
  BlackboardPictureWindow* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->PageBar()->isHidden());
  ASSERT_TRUE(controller_->InsertPicture(second));
  EXPECT_EQ(Window(), window);
  EXPECT_EQ(window->PictureCount(), 2);
  EXPECT_EQ(window->FileNameAt(0), second);
  EXPECT_EQ(window->FileNameAt(1), first);
  EXPECT_EQ(window->GridWidget(1)->FilePath(), second);
  EXPECT_FALSE(window->PageBar()->isHidden());
  EXPECT_TRUE(window->IsReportSuppressed());

  QPointer<BlackboardPictureWindow> closed(window);
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(closed.isNull());
  EXPECT_EQ(controller_->GetPictureWindow(), nullptr);

  const std::wstring third = Photo("第三张.jpg", Qt::green);
  ASSERT_TRUE(controller_->InsertPicture(third));
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->PictureCount(), 3);
  EXPECT_EQ(controller_->Pictures(), (std::vector<std::wstring>{third, second, first}));
  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(Window()->FileNameAt(index), controller_->Pictures()[static_cast<std::size_t>(index)]);
  }
}

TEST_F(BlackboardPictureWindowTest, APhotoIsDecodedOffTheGuiThreadAndShowsWhenItIsDone) {
  ASSERT_TRUE(controller_->InsertPicture(Photo("黑板.jpg", Qt::red)));
  PictureWidget* shown = Window()->GridWidget(1);
  EXPECT_TRUE(shown->IsLoading()) << "the photo was decoded on the GUI thread";
  EXPECT_FALSE(shown->HasPicture());
  EXPECT_FALSE(Window()->ToolsBar()->isEnabled());
  ASSERT_TRUE(Loaded());
  EXPECT_TRUE(shown->HasPicture());
  EXPECT_TRUE(Window()->ToolsBar()->isEnabled());
}

TEST_F(BlackboardPictureWindowTest, BeforeAnyWindowTheLinksCallsDoNothing) {
  controller_->SetVnState(2);
  controller_->SetCoursewareUploadSupport(true);
  controller_->SetProgress(50);
  controller_->ReceiveCoursewareInfo(CoursewareInfo("课件", "页", "令牌"));
  EXPECT_EQ(controller_->GetPictureWindow(), nullptr);
  EXPECT_TRUE(controller_->Pictures().empty());
}

TEST_F(BlackboardPictureWindowTest, TheLoadingPageHidesTheSaveAndUploadBars) {
  ASSERT_TRUE(controller_->InsertPicture(Photo("黑板.jpg", Qt::red)));
  controller_->SetCoursewareUploadSupport(true);
  BlackboardPictureWindow* window = Window();
  EXPECT_FALSE(window->SaveBar()->isHidden());
  EXPECT_EQ(window->ShownUploadBar(), BlackboardPictureWindow::kNotUploaded);
  ASSERT_TRUE(controller_->ShowLoading());
  EXPECT_EQ(window->CurrentPage(), 2);
  EXPECT_TRUE(window->SaveBar()->isHidden());
  EXPECT_TRUE(window->InsertBar()->isHidden());
  EXPECT_EQ(window->ShownUploadBar(), BlackboardPictureWindow::kNoUploadBar);
  // The photo done, the picture page and its bars come back.
  ASSERT_TRUE(controller_->InsertPicture(Photo("黑板二.jpg", Qt::blue)));
  EXPECT_EQ(window->CurrentPage(), 0);
  EXPECT_FALSE(window->SaveBar()->isHidden());
}

TEST_F(BlackboardPictureWindowTest, AGonePhotoShowsThePlaceholderAndNoButtonThatNeedsAPhoto) {
  const std::wstring gone = Photo("消失.jpg", Qt::red);
  ASSERT_TRUE(controller_->InsertPicture(gone));
  ASSERT_TRUE(controller_->InsertPicture(Photo("留下.jpg", Qt::blue)));
  BlackboardPictureWindow* window = Window();
  window->OnRotatePicture(2, 90);
  std::filesystem::remove(platform::TextCodec::WideToPath(gone));
  // Rotate, zoom and pen, and the two hand-overs.
  const auto photoButtons = [window] {
    std::vector<bool> enabled;
    for (PictureWindowToolBar* bar : {window->ToolsBar(), window->InsertBar(), window->CameraBar()}) {
      enabled.push_back(bar->isEnabled());
    }
    return enabled;
  };
  ASSERT_TRUE(Loaded());
  EXPECT_EQ(photoButtons(), std::vector<bool>(3, true));
  ClickPage("Next");
  EXPECT_EQ(window->CurrentPosition(), 2);
  EXPECT_TRUE(window->GridWidget(1)->IsMissing());
  EXPECT_EQ(photoButtons(), std::vector<bool>(3, false));
  // Rotate leaves the gone photo's angle as it was.
  corvane::test::board::ClickTool(window, "Rotate");
  EXPECT_EQ(window->AngleAt(1), 90);
  ClickPage("Previous");
  ASSERT_TRUE(Loaded());
  EXPECT_FALSE(window->GridWidget(1)->IsMissing());
  EXPECT_EQ(photoButtons(), std::vector<bool>(3, true));
}

TEST_F(BlackboardPictureWindowTest, SaveLeavesThePhotoItselfAndReplacesAnotherFile) {
  const std::wstring photo = Photo("保存.jpg", Qt::red);
  ASSERT_TRUE(controller_->InsertPicture(photo));
  const std::filesystem::path source = platform::TextCodec::WideToPath(photo);
  const QByteArray before = Sha256(source);
  ASSERT_FALSE(before.isEmpty());

  const std::filesystem::path desktop =
      std::filesystem::u8path(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString());
  ASSERT_FALSE(desktop.empty());
  std::filesystem::create_directories(desktop);
  QString proposed;
  AnswerSaveDialog(QString::fromStdString(source.u8string()), &proposed);
  Click(Window()->SaveBar());
  EXPECT_EQ(Sha256(source), before);
  EXPECT_EQ(proposed.toStdString(), (desktop / "保存.jpg").u8string()) << "the desktop first";

  const std::filesystem::path other = std::filesystem::u8path(corvane::test::CaseFolder()) / "别处" / "旧.jpg";
  std::filesystem::create_directories(other.parent_path());
  std::ofstream(other) << "an older picture";
  AnswerSaveDialog(QString::fromStdString(other.u8string()), &proposed);
  Click(Window()->SaveBar());
  EXPECT_EQ(Sha256(other), before);
  EXPECT_EQ(std::filesystem::directory_iterator(other.parent_path())->path(), other) << "no temporary file left";

  // The folder saved into is proposed next.
  AnswerSaveDialog(QString(), &proposed);
  Click(Window()->SaveBar());
  EXPECT_EQ(proposed.toStdString(), (other.parent_path() / "保存.jpg").u8string());
}

// The upload, with the drive the test answers.
class BlackboardUploadTest : public BlackboardPictureWindowTest {
 protected:
  void SetUp() override {
    BlackboardPictureWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    ASSERT_TRUE(drive_.Started());
    const std::string config = corvane::test::CaseFolder() + "/config.ini";
    std::ofstream(config) << "[GENERAL]\nCloudDriveUrl=" << drive_.Origin() << "\nCloudCaFile=" << drive_.CaFile()
                          << "\n";
    GlobalConfig::SetPathForTesting(config);
    // As start-up connects them.
    QObject::connect(Singleton<VnUploadTask>::Instance(), &VnUploadTask::vnUploadStateChanged, controller_,
                     &BlackboardPictureViewerController::OnReceiveUploadStateChanged);
    GlobalConfig::SetPathForTesting(std::string());
    // The token requests are numbered from 1, as the whiteboard link numbers them; the uploads go
    // through the upload task, as start-up has them go.
    PictureCompanions companions = PictureCompanions::Bound();
    companions.requestToken = [requests = std::uint64_t{0}]() mutable { return ++requests; };
    PictureCompanions::Bind(std::move(companions));
    BoardPhotoUploads::BindMaker([]() -> std::unique_ptr<BoardPhotoUploads> { return std::make_unique<UploadLane>(); });
  }

  // Waits (bounded) for the display state of `path` to become `state`.
  bool AwaitState(const std::wstring& path, int state) {
    return corvane::test::PumpUntil([&] {
      const auto found = controller_->UploadStates().find(path);
      return found != controller_->UploadStates().end() && found->second == state;
    });
  }

  static std::vector<QPointer<UploadMessageBox>> Boxes() { return corvane::test::board::UploadBoxes(); }

  // The whiteboard link numbers the program's token requests from 1; a case is a process of its own.
  static constexpr std::uint64_t kNoRequest = 0;
  static constexpr std::uint64_t kFirstRequest = 1;
  // The whiteboard program's courseware record, as the link hands over its answer to `request`.
  static CoursewareInfo Answer(std::uint64_t request) {
    CoursewareInfo info("课件-1", "slide-7", "令牌");
    info.request = request;
    return info;
  }

  CloudDrive drive_;
};

TEST_F(BlackboardUploadTest, TheClickedPhotoIsUploadedAndAFailureWaitsForItsPhoto) {
  ASSERT_TRUE(drive_.Answer("create", 200, R"({"error_code":44001})"));
  const std::wstring older = Photo("旧板书.jpg", Qt::red);
  const std::wstring newer = Photo("新板书.jpg", Qt::blue);
  ASSERT_TRUE(controller_->InsertPicture(older));
  ASSERT_TRUE(controller_->InsertPicture(newer));
  controller_->SetCoursewareUploadSupport(true);
  BlackboardPictureWindow* window = Window();
  window->show();
  ASSERT_TRUE(corvane::test::PumpUntil([&] { return window->IsShown(); }));
  EXPECT_EQ(window->ShownUploadBar(), BlackboardPictureWindow::kNotUploaded);

  // Upload the newer photo, then page to the older one before the whiteboard program answers.
  Click(window->UploadBar(BlackboardPictureWindow::kNotUploaded));
  ClickPage("Next");
  EXPECT_EQ(window->CurrentFileName(), older);
  controller_->ReceiveCoursewareInfo(Answer(kFirstRequest));
  ASSERT_TRUE(corvane::test::PumpUntil([&] { return window->UploadBar(BlackboardPictureWindow::kUploading) != nullptr; }));
  ASSERT_TRUE(drive_.AwaitRequest("/form"));
  const std::vector<CloudDrive::Request> requests = drive_.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[1].fileName, "新板书.jpg");

  ASSERT_TRUE(AwaitState(newer, BlackboardPictureWindow::kUploadFailed));
  // The older photo is shown: its bar stays, and the result waits for its own photo.
  EXPECT_EQ(window->ShownUploadBar(), BlackboardPictureWindow::kNotUploaded);
  EXPECT_TRUE(Boxes().empty());
  ClickPage("Previous");
  EXPECT_EQ(window->ShownUploadBar(), BlackboardPictureWindow::kUploadFailed);
  std::vector<QPointer<UploadMessageBox>> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->findChild<QLabel*>()->text(), UploadMessageBox::TextFor(6));
  // Shown once: paging away and back brings no second box.
  ClickPage("Next");
  ClickPage("Previous");
  EXPECT_EQ(Boxes().size(), 1u);

  // A click elsewhere hides the box; its timer still takes it away.
  QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(boxes[0], &focusOut);
  QMetaObject::invokeMethod(boxes[0]->findChild<QTimer*>(), "timeout");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(boxes[0].isNull());

  // A window made later shows the re-upload bar for that photo.
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(controller_->GetPictureWindow(), nullptr);
  ASSERT_TRUE(controller_->InsertPicture(newer));
  controller_->SetCoursewareUploadSupport(true);
  EXPECT_EQ(Window()->ShownUploadBar(), BlackboardPictureWindow::kUploadFailed);
}

TEST_F(BlackboardUploadTest, ARecordNobodyAskedForUploadsNothing) {
  const std::wstring photo = Photo("无人.jpg", Qt::red);
  ASSERT_TRUE(controller_->InsertPicture(photo));
  controller_->SetCoursewareUploadSupport(true);
  controller_->ReceiveCoursewareInfo(Answer(kNoRequest));
  // A click waits for the answer to its own request: one to another request is no answer to it.
  Click(Window()->UploadBar(BlackboardPictureWindow::kNotUploaded));
  controller_->ReceiveCoursewareInfo(Answer(kNoRequest));
  controller_->ReceiveCoursewareInfo(Answer(kFirstRequest + 1));
  QCoreApplication::processEvents();
  // An upload result for a photo the window does not show is kept and shows nothing.
  QMetaObject::invokeMethod(controller_, "OnReceiveUploadStateChanged",
                            Q_ARG(VnUploadState, (VnUploadState{L"/无此照片.jpg", 4})));
  EXPECT_EQ(Window()->ShownUploadBar(), BlackboardPictureWindow::kNotUploaded);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(controller_->UploadStates().at(L"/无此照片.jpg"), 4);
  EXPECT_TRUE(drive_.Requests().empty());
}

}  // namespace
