#pragma once

#include <boost/noncopyable.hpp>

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "picture/blackboard/CoursewareInfo.h"
#include "picture/blackboard/VnUploadState.h"
#include "picture/viewer/PictureWindow.h"

class BoardPhotoUploads;
class PictureWindowToolBar;

// The board camera's photos of this run, newest first, one at a time. Besides the picture window
// it has a Save bar, which copies the shown photo's file where the teacher chooses, and an upload
// bar per upload state: a click asks the whiteboard program for a token, and the courseware record
// that comes back sends the clicked photo through the window's upload queue and worker to the cloud
// drive; the outcome shows in the bar and in a message box. Strokes on board photos last for the
// run; nothing here is told to the phone. Made, connected and fed by
// BlackboardPictureViewerController through the widget factory; deletes itself when closed. GUI
// thread, except the upload worker, which shares only the queue.
class BlackboardPictureWindow : public PictureWindow, private boost::noncopyable {
  Q_OBJECT

 public:
  // Display states of a photo's upload, each with its bar; 0 shows none.
  enum UploadDisplay { kNoUploadBar = 0, kNotUploaded = 1, kUploading = 2, kUploadFailed = 3, kUploaded = 4 };

  explicit BlackboardPictureWindow(const std::vector<std::wstring>& fileNames);
  ~BlackboardPictureWindow() override;

  void Init(unsigned penColor, unsigned penWidth, bool* ok);
  void InsertPicture(std::wstring path);
  void SetUploadStates(const std::map<std::wstring, int>& states);
  // The bar shown, kNoUploadBar for none.
  int ShownUploadBar() const;
  PictureWindowToolBar* SaveBar() const;
  PictureWindowToolBar* UploadBar(int display) const;

  void OnRotatePicture(unsigned position, int angle) override;
  void ShowExtraToolBars() override;
  void HideExtraToolBars() override;
  bool InsertPicturesToVN(const std::vector<std::wstring>& pictures) override;
  void OnPicturesInserted() override;
  int PictureCount() const override;
  int CurrentPosition() const override;
  std::wstring FileNameAt(int index) const override;
  int AngleAt(int index) const override;
  std::wstring CurrentFileName() const override;
  bool IsPagingEnabled() const override;
  bool IsReportSuppressed() const override;

 signals:
  void ShowToast();

 public slots:
  void OnCoursewareSupportChanged(bool support);
  void OnReceiveCouresewareInfo(CoursewareInfo info);
  void OnReceiveUploadStateChanged(VnUploadState state);
  void OnShowUploadMessageBox();

 protected slots:
  void OnRotateButtonClicked() override;
  void OnPreviousButtonClicked() override;
  void OnNextButtonClicked() override;
  void OnPageChanged(int row) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private slots:
  void OnSaveButtonClicked();
  void OnVnUploadButtonClicked();
  void OnVnUploadFailedButtonClicked();
  void ShowUploadMessageBox();

 private:
  struct Entry {
    std::wstring path;
    int angle = 0;
  };

  bool ShowPosition(int position);
  void AfterPaging();
  void BuildUploadBars();
  PictureWindowToolBar* AddBar(PictureWindowToolBar* bar, const QString& text, const QString& normalIcon,
                               const QString& pressedIcon, const char* slot, bool enabled);
  void ShowUploadBar(int display);
  void UpdateUploadBar();
  void ShowPendingUploadMessage(bool shown);
  void RequestToken(const char* logText);

  std::vector<Entry> entries_;
  std::atomic<int> currentIndex_{0};
  QPointer<PictureWindowToolBar> saveBar_;
  std::map<int, QPointer<PictureWindowToolBar>> uploadBars_;
  std::unique_ptr<BoardPhotoUploads> uploads_;  // null without uploads
  // Photos whose upload button was clicked, by the number of the token request the click made: a
  // courseware record goes to the photo of the request it answers, never to another.
  std::map<std::uint64_t, std::wstring> clickedPaths_;
  std::map<std::wstring, int> pendingResults_;
  std::map<std::wstring, int> displayStates_;
  bool coursewareUploadSupported_ = false;
};
