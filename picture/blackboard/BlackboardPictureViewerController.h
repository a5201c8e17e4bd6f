#pragma once

#include <QObject>
#include <QPointer>

#include <boost/thread/recursive_mutex.hpp>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "picture/blackboard/CoursewareInfo.h"
#include "picture/blackboard/VnUploadState.h"
#include "picture/decoding/WideStringMetaType.h"

class BlackboardPictureWindow;

Q_DECLARE_METATYPE(CoursewareInfo)

// The owner of the blackboard picture window, which shows the board camera's photos. It has the
// window made on the GUI thread when a photo (or the loading page) comes and none exists, and
// keeps across the window's lifetimes every photo of this run, newest first, and each photo's
// upload state, so that a window made later starts with all of them. The board camera and the
// whiteboard link call it from their threads; it reaches the window through its signals. Made on
// the GUI thread (start-up), where its slots run; reached through
// Singleton<BlackboardPictureViewerController>::Instance; the operations below from any thread
// unless marked.
class BlackboardPictureViewerController : public QObject {
  Q_OBJECT

 public:
  BlackboardPictureViewerController();

  // Shows the finished photo at the front of the window, made first when there is none. False when
  // no window could be made or it refused to start; the photo is then not kept.
  bool InsertPicture(const std::wstring& path);
  // The window's loading page, while the board camera prepares a photo.
  bool ShowLoading();
  // The loading page's progress, 0 to 100; nothing without a window.
  void SetProgress(int percent);
  // The window while it exists, else null.
  BlackboardPictureWindow* GetPictureWindow();
  // The same without the controller's lock, for the GUI thread (the annotation mapper): a worker
  // may hold the lock while it waits for the GUI thread.
  BlackboardPictureWindow* GetActivePictureWindow() const;

  // What the whiteboard program can take (0 none, 1 version 3, 2 version 5), for the insert bar.
  void SetVnState(int state);
  void SetCoursewareUploadSupport(bool supported);
  // The whiteboard program's answer to the window's token request.
  void ReceiveCoursewareInfo(const CoursewareInfo& info);

  // Upload display state per photo (1 not uploaded, 2 uploading, 3 failed, 4 uploaded). GUI thread.
  void SetUploadState(const std::wstring& path, int state);
  const std::map<std::wstring, int>& UploadStates() const { return uploadStates_; }
  // Every photo so far, newest first.
  std::vector<std::wstring> Pictures();

 signals:
  void initBlackboardPictureWindow(unsigned penColor, unsigned penWidth, bool* ok);
  void insertToBlackboardPictureViewer(std::wstring filePath);
  void vnstateChanged(int state);
  void showLoadingPage();
  void setProgress(int progress);
  void coursewareUploadSupportChanged(bool support);
  void coursewareInfoReceived(CoursewareInfo info);
  void vnUploadStateChanged(VnUploadState state);
  void showBlackboardToast();

 public slots:
  void OnReceiveUploadStateChanged(VnUploadState state);
  void OnReceiveShowToast();

 private:
  // Makes, connects and starts a window when none exists; false when that failed. Under the lock.
  bool EnsureWindow();
  void ConnectPictureWindow(BlackboardPictureWindow* window);

  boost::recursive_mutex lock_;  // the pictures and the making of the window
  std::vector<std::wstring> pictures_;
  mutable std::mutex windowMutex_;  // only around reads and writes of the pointer
  QPointer<BlackboardPictureWindow> window_;
  std::map<std::wstring, int> uploadStates_;  // GUI thread
};
