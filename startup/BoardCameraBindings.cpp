#include "startup/BoardCameraBindings.h"

#include "core/notify/Singleton.h"
#include "picture/blackboard/BlackboardPictureViewerController.h"
#include "picture/blackboard/BlackboardPictureWindow.h"

BlackboardController::PictureViewer BoardCameraBindings::PictureViewer() {
  auto viewer = [] { return Singleton<BlackboardPictureViewerController>::Instance(); };
  BlackboardController::PictureViewer v;
  v.insertPicture = [viewer](const std::wstring& path) { return viewer()->InsertPicture(path); };
  v.showLoading = [viewer] { return viewer()->ShowLoading(); };
  v.setProgress = [viewer](int percent) { viewer()->SetProgress(percent); };
  v.pictureWindow = [viewer]() -> QWidget* { return viewer()->GetPictureWindow(); };
  return v;
}
