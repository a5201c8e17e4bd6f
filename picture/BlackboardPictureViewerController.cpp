#include "picture/BlackboardPictureViewerController.h"

#include "platform/log/Log.h"

void BlackboardPictureViewerController::SetVnState(int state) {
  CLOG(WARNING) << "whiteboard state " << state << ": not available";
}

void BlackboardPictureViewerController::SetCoursewareUploadSupport(bool supported) {
  CLOG(WARNING) << "courseware upload " << supported << ": not available";
}

void BlackboardPictureViewerController::ReceiveCoursewareInfo(const CoursewareInfo&) {
  CLOG(WARNING) << "courseware info: not available";
}
