#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <iterator>

#include "core/notify/Singleton.h"
#include "picture/blackboard/BlackboardPictureViewerController.h"
#include "picture/blackboard/BlackboardPictureWindow.h"
#include "picture/blackboard/BoardPhotoUploads.h"
#include "picture/blackboard/UploadMessageBox.h"
#include "picture/blackboard/UplodingWindowToolBar.h"
#include "picture/viewer/PictureCompanions.h"
#include "picture/viewer/PictureFileCopy.h"
#include "picture/viewer/PictureWindowToolBar.h"
#include "picture/viewer/PictureWindowToolButton.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace {

constexpr int kResultNetworkFailed = 5;
constexpr int kResultNoCloudSpace = 6;

QString Icon(const char* name) { return QStringLiteral(":/fixed/Resources/") + QLatin1String(name); }

// Where Save proposes to put the photo: the desktop at first, then the folder last saved into.
QString& LastSaveFolder() {
  static QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return folder;
}

}  // namespace

PictureWindowToolBar* BlackboardPictureWindow::AddBar(PictureWindowToolBar* bar, const QString& text,
                                                      const QString& normalIcon, const QString& pressedIcon,
                                                      const char* slot, bool enabled) {
  bar->AddButton(text, normalIcon, pressedIcon, this, slot);
  bar->LastToolButton()->setEnabled(enabled);
  AddToBottomLeftBars(bar);
  return bar;
}

void BlackboardPictureWindow::BuildUploadBars() {
  saveBar_ = AddBar(new PictureWindowToolBar(this), tr("Save"), Icon("picture_view_save.png"),
                    Icon("picture_view_save_clicked.png"), SLOT(OnSaveButtonClicked()), true);
  uploadBars_[kNotUploaded] =
      AddBar(new PictureWindowToolBar(this), tr("Upload to VN"), Icon("picture_view_vn5_to_upload.png"),
             Icon("picture_view_vn5_to_upload_clicked.png"), SLOT(OnVnUploadButtonClicked()), true);
  uploadBars_[kUploading] =
      AddBar(new UplodingWindowToolBar(this), tr("Uploading"), Icon("picture_view_vn5_uploading.png"),
             Icon("picture_view_vn5_uploading.png"), SLOT(OnVnUploadButtonClicked()), false);
  uploadBars_[kUploadFailed] =
      AddBar(new PictureWindowToolBar(this), tr("Reupload"), Icon("picture_view_vn5_upload_failed.png"),
             Icon("picture_view_vn5_upload_failed_clicked.png"), SLOT(OnVnUploadFailedButtonClicked()), true);
  uploadBars_[kUploaded] =
      AddBar(new PictureWindowToolBar(this), tr("Uploaded"), Icon("picture_view_vn5_uploaded.png"),
             Icon("picture_view_vn5_uploaded.png"), SLOT(OnVnUploadButtonClicked()), false);
}

PictureWindowToolBar* BlackboardPictureWindow::SaveBar() const { return saveBar_; }

PictureWindowToolBar* BlackboardPictureWindow::UploadBar(int display) const {
  const auto bar = uploadBars_.find(display);
  return bar != uploadBars_.end() ? bar->second.data() : nullptr;
}

int BlackboardPictureWindow::ShownUploadBar() const {
  for (const auto& bar : uploadBars_) {
    if (bar.second && !bar.second->isHidden()) {
      return bar.first;
    }
  }
  return kNoUploadBar;
}

void BlackboardPictureWindow::ShowUploadBar(int display) {
  for (const auto& bar : uploadBars_) {
    if (bar.second) {
      bar.second->setVisible(bar.first == display);
    }
  }
}

void BlackboardPictureWindow::UpdateUploadBar() {
  if (!coursewareUploadSupported_) {
    ShowUploadBar(kNoUploadBar);
    return;
  }
  const std::wstring path = CurrentFileName();
  const int display = displayStates_[path];
  ShowUploadBar(display);
  Singleton<BlackboardPictureViewerController>::Instance()->SetUploadState(path, display);
}

void BlackboardPictureWindow::OnCoursewareSupportChanged(bool support) {
  coursewareUploadSupported_ = support;
  if (!entries_.empty()) {
    if (support && displayStates_.count(CurrentFileName()) != 0) {
      UpdateUploadBar();
    } else if (!support) {
      ShowUploadBar(kNoUploadBar);
    }
  }
  LayoutToolBars();
  ShowPendingUploadMessage(IsShown());
}

void BlackboardPictureWindow::RequestToken(const char* logText) {
  CLOG(INFO) << logText;
  clickedPaths_[PictureCompanions::Bound().requestToken()] = CurrentFileName();
}

void BlackboardPictureWindow::OnVnUploadButtonClicked() { RequestToken("Start to upload"); }

void BlackboardPictureWindow::OnVnUploadFailedButtonClicked() { RequestToken("Start to re upload"); }

void BlackboardPictureWindow::OnReceiveCouresewareInfo(CoursewareInfo info) {
  CLOG(INFO) << "receive info";
  const auto clicked = clickedPaths_.find(info.request);
  if (clicked == clickedPaths_.end()) {
    CLOG(WARNING) << "a courseware record nobody asked for: dropped";
    return;
  }
  const std::wstring path = clicked->second;
  // The program answers in order: the earlier requests still listed were lost with their link.
  clickedPaths_.erase(clickedPaths_.begin(), std::next(clicked));
  if (uploads_ == nullptr || !uploads_->Add(info, path)) {
    CLOG(WARNING) << "no room for the upload of " << platform::TextCodec::WideToUtf8(path) << ": refused";
    return;
  }
  displayStates_[path] = kUploading;
  Singleton<BlackboardPictureViewerController>::Instance()->SetUploadState(path, kUploading);
  UpdateUploadBar();
  LayoutToolBars();
  ShowPendingUploadMessage(IsShown());
}

void BlackboardPictureWindow::OnReceiveUploadStateChanged(VnUploadState state) {
  CLOG(INFO) << platform::TextCodec::WideToUtf8(state.picturePath);
  CLOG(INFO) << "state " << state.state;
  pendingResults_[state.picturePath] = state.state;
  displayStates_[state.picturePath] =
      state.state == kResultNetworkFailed || state.state == kResultNoCloudSpace ? kUploadFailed : state.state;
  UpdateUploadBar();
  LayoutToolBars();
  ShowPendingUploadMessage(IsShown());
}

void BlackboardPictureWindow::ShowPendingUploadMessage(bool shown) {
  if (!shown || entries_.empty()) {
    return;
  }
  const auto pending = pendingResults_.find(CurrentFileName());
  if (pending == pendingResults_.end()) {
    return;
  }
  auto* box = new UploadMessageBox(pending->second);
  box->show();
  pendingResults_.erase(pending);
}

void BlackboardPictureWindow::OnShowUploadMessageBox() { QTimer::singleShot(0, this, SLOT(ShowUploadMessageBox())); }

void BlackboardPictureWindow::ShowUploadMessageBox() { ShowPendingUploadMessage(IsShown()); }

void BlackboardPictureWindow::SetUploadStates(const std::map<std::wstring, int>& states) {
  if (displayStates_ != states) {
    displayStates_ = states;
  }
}

void BlackboardPictureWindow::OnSaveButtonClicked() {
  if (!IsSingleView()) {
    return;
  }
  const QString source = QString::fromStdWString(CurrentFileName());
  const QString proposal = QDir(LastSaveFolder()).filePath(QFileInfo(source).fileName());
  const QString target =
      QFileDialog::getSaveFileName(this, tr("Save File"), proposal, tr("Images (*.png *.bmp *.jpg)"));
  if (target.isEmpty()) {
    return;
  }
  LastSaveFolder() = QFileInfo(target).absolutePath();
  PictureFileCopy::CopyOver(source, target);
}
