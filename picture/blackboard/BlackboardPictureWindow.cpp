#include "picture/blackboard/BlackboardPictureWindow.h"

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/SettingsPaths.h"
#include "picture/blackboard/BlackboardPictureViewerController.h"
#include "picture/blackboard/BoardPhotoUploads.h"
#include "picture/viewer/GuiThreadCheck.h"
#include "picture/viewer/PictureAnnotationPluginMapper.h"
#include "picture/viewer/PictureCompanions.h"
#include "picture/viewer/PictureViewerController.h"
#include "picture/viewer/PictureWindowToolBar.h"
#include "platform/log/Log.h"

namespace {

constexpr int kRotateStep = 90;

BlackboardPictureViewerController* BoardController() { return Singleton<BlackboardPictureViewerController>::Instance(); }

}  // namespace

BlackboardPictureWindow::BlackboardPictureWindow(const std::vector<std::wstring>& fileNames)
    : uploads_(BoardPhotoUploads::Make()) {
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setWindowTitle(tr("Blackboard Picture Viewer"));
  UseSharedRegistry();
  for (const std::wstring& path : fileNames) {
    entries_.push_back({path, 0});
  }
  BuildUploadBars();
  ShowUploadBar(kNoUploadBar);
}

BlackboardPictureWindow::~BlackboardPictureWindow() {
  // An upload under way is abandoned within a moment; queued ones are dropped.
  if (uploads_ != nullptr) {
    uploads_->End();
  }
}

void BlackboardPictureWindow::Init(unsigned penColor, unsigned penWidth, bool* ok) {
  InitMultiPicture(QByteArrayLiteral("1"), penColor, penWidth, true);
  SetUploadStates(BoardController()->UploadStates());
  // The link tells only changes, and may have told them while this window was being made, before
  // the controller connected it: start from what it knows now.
  const PictureCompanions& whiteboard = PictureCompanions::Bound();
  OnVnStateChanged(whiteboard.type());
  coursewareUploadSupported_ = whiteboard.isCoursewareUploadSupported();
  if (ok != nullptr) {
    *ok = true;
  }
}

void BlackboardPictureWindow::InsertPicture(std::wstring path) {
  AssertInGUIThread("BlackboardPictureWindow::AssertInGUIThread");
  HideToolPopups();
  entries_.insert(entries_.begin(), {path, 0});
  UpdatePreviewCount();
  if (entries_.size() > 1) {
    ShowPageBar();
  }
  ShowPosition(1);
  if (displayStates_.count(path) == 0) {
    displayStates_[path] = kNotUploaded;
    BoardController()->SetUploadState(path, kNotUploaded);
  }
  // The same photo inserted again keeps its state; the bar follows the photo now shown.
  OnCoursewareSupportChanged(coursewareUploadSupported_);
  ShowFullScreenAndActivate();
}

bool BlackboardPictureWindow::ShowPosition(int position) {
  AssertInGUIThread("BlackboardPictureWindow::AssertInGUIThread");
  if (position < 1 || position > PictureCount()) {
    return false;
  }
  currentIndex_ = position - 1;
  UpdatePageText();
  LeavePenModeUnlessRetain();
  const Entry& entry = entries_[static_cast<std::size_t>(position - 1)];
  if (!PathExists(entry.path)) {
    CLOG(WARNING) << "board photo " << position << " is gone";
    ClearPictureAt(1);
    ResetZoomOfShownPicture();
    return false;
  }
  auto mapper = std::make_shared<PictureAnnotationPluginMapper<BlackboardPictureViewerController>>(entry.path);
  LoadPictureWithAnnotationMapper(1, entry.path, entry.angle, mapper);
  ResetZoomOfShownPicture();
  OnStopAnnotation();
  return true;
}

void BlackboardPictureWindow::AfterPaging() {
  UpdateUploadBar();
  LayoutToolBars();
  ShowPendingUploadMessage(IsShown());
}

void BlackboardPictureWindow::OnNextButtonClicked() {
  if (currentIndex_ + 1 >= PictureCount()) {
    return;
  }
  CacheShownThumbnail();
  ShowPosition(currentIndex_ + 2);
  AfterPaging();
}

void BlackboardPictureWindow::OnPreviousButtonClicked() {
  if (currentIndex_ == 0) {
    return;
  }
  CacheShownThumbnail();
  ShowPosition(currentIndex_);
  AfterPaging();
}

void BlackboardPictureWindow::OnPageChanged(int row) {
  ShowPosition(row + 1);
  AfterPaging();
}

void BlackboardPictureWindow::OnRotatePicture(unsigned position, int angle) {
  AssertInGUIThread("BlackboardPictureWindow::AssertInGUIThread");
  if (static_cast<int>(position) - 1 == currentIndex_) {
    PictureWindow::OnRotatePicture(1, angle);
  }
  if (position >= 1 && position <= entries_.size()) {
    entries_[position - 1].angle = angle;
  }
}

void BlackboardPictureWindow::OnRotateButtonClicked() {
  Singleton<UserAnalyticsManager>::Instance()->SendToolPictureUploadRotate();
  PictureWindow::OnRotatePicture(1, ShownPictureAngle() - kRotateStep);
  if (currentIndex_ < PictureCount()) {
    entries_[static_cast<std::size_t>(currentIndex_)].angle = ShownPictureAngle();
  }
}

void BlackboardPictureWindow::ShowExtraToolBars() {
  if (saveBar_) {
    saveBar_->show();
  }
}

void BlackboardPictureWindow::HideExtraToolBars() {
  if (saveBar_) {
    saveBar_->hide();
  }
}

bool BlackboardPictureWindow::InsertPicturesToVN(const std::vector<std::wstring>& pictures) {
  return PictureCompanions::Bound().insertBlackboardPictures(pictures);
}

void BlackboardPictureWindow::OnPicturesInserted() {
  MinimizeWindow();
  emit Singleton<PictureViewerController>::Instance()->minimize();
}

int BlackboardPictureWindow::PictureCount() const { return static_cast<int>(entries_.size()); }

int BlackboardPictureWindow::CurrentPosition() const { return currentIndex_ + 1; }

std::wstring BlackboardPictureWindow::FileNameAt(int index) const {
  return index >= 0 && index < PictureCount() ? entries_[static_cast<std::size_t>(index)].path : std::wstring();
}

int BlackboardPictureWindow::AngleAt(int index) const {
  return index >= 0 && index < PictureCount() ? entries_[static_cast<std::size_t>(index)].angle : 0;
}

std::wstring BlackboardPictureWindow::CurrentFileName() const { return FileNameAt(currentIndex_); }

bool BlackboardPictureWindow::IsPagingEnabled() const { return PictureCount() > 1; }

bool BlackboardPictureWindow::IsReportSuppressed() const { return true; }

void BlackboardPictureWindow::showEvent(QShowEvent* event) {
  PictureWindow::showEvent(event);
  emit ShowToast();
}
