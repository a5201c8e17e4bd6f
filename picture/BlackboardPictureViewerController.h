#pragma once

#include <string>

#include "companions/CoursewareInfo.h"

class BlackboardPictureWindow;

// The blackboard picture viewer's link to the whiteboard program. Not built yet: every operation
// logs "not available". Reached through Singleton<BlackboardPictureViewerController>::Instance;
// any thread.
class BlackboardPictureViewerController {
 public:
  // What the whiteboard program can take (0 none, 1 version 3, 2 version 5), for the insert buttons.
  void SetVnState(int state);
  void SetCoursewareUploadSupport(bool supported);
  // The whiteboard program's answer to a token request, for the cloud-drive upload.
  void ReceiveCoursewareInfo(const CoursewareInfo& info);

  // The board camera's hand-over: the photo at `path` shown first in the picture window.
  bool InsertPicture(const std::wstring& path);
  // The picture window's loading page, shown while the first photo of a run is made.
  bool ShowLoading();
  void SetProgress(int percent);
  // The blackboard picture window while it exists, else null.
  BlackboardPictureWindow* GetPictureWindow();
};
