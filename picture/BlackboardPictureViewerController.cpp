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

bool BlackboardPictureViewerController::InsertPicture(const std::wstring&) {
  CLOG(WARNING) << "insert picture: not available";
  return false;
}

bool BlackboardPictureViewerController::ShowLoading() {
  CLOG(WARNING) << "show loading: not available";
  return false;
}

void BlackboardPictureViewerController::SetProgress(int percent) {
  CLOG(WARNING) << "progress " << percent << ": not available";
}

BlackboardPictureWindow* BlackboardPictureViewerController::GetPictureWindow() {
  CLOG(WARNING) << "picture window: not available";
  return nullptr;
}
