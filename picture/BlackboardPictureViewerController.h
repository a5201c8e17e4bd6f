#pragma once

#include "companions/CoursewareInfo.h"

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
};
