#include "startup/PictureCompanionBindings.h"

#include <QObject>

#include <memory>
#include <utility>

#include "companions/doccamera/VeskCameraController.h"
#include "companions/whiteboard/UploadLane.h"
#include "companions/whiteboard/VNController.h"
#include "companions/whiteboard/VnUploadTask.h"
#include "core/notify/Singleton.h"
#include "picture/blackboard/BlackboardPictureViewerController.h"

PictureCompanions PictureCompanionBindings::Product() {
  auto vn = [] { return Singleton<VNController>::Instance(); };
  auto camera = [] { return Singleton<VeskCameraController>::Instance(); };
  PictureCompanions c;
  c.startObserving = [vn] { vn()->StartObserving(); };
  c.stopObserving = [vn] { vn()->StopObserving(); };
  c.isAvailable = [vn] { return vn()->IsVNAvailable(); };
  c.handshake = [vn] { return vn()->Handshake(); };
  c.isVersion5 = [vn] { return vn()->IsVN5(); };
  c.type = [vn] { return vn()->GetVNType(); };
  c.isCoursewareUploadSupported = [vn] { return vn()->IsCoursewareUploadSupported(); };
  c.insertFile = [vn](const std::wstring& path) { return vn()->InsertFile(path); };
  c.insertPictures = [vn](const PictureCompanions::Paths& paths) { return vn()->InsertPictures(paths); };
  c.insertBlackboardPictures = [vn](const PictureCompanions::Paths& paths) {
    return vn()->InsertBlackboardPictures(paths);
  };
  c.requestToken = [vn] { return vn()->RequestToken(); };
  c.offerCoursewareUpload = [](bool offered) {
    Singleton<BlackboardPictureViewerController>::Instance()->SetCoursewareUploadSupport(offered);
  };
  c.followCamera = [camera](QObject* follower, std::function<void(bool)> changed) {
    VeskCameraController* link = camera();
    // Heard first, then read: a change between the two still arrives.
    QObject::connect(link, &VeskCameraController::stateChanged, follower, std::move(changed));
    // The link handshakes and polls only while somebody follows it: a first follower has it
    // connect; one that finds it connected has it greet the program when it connected while nobody
    // followed (a retry left from a window closed since), and ask the version again otherwise.
    if (link->AsynConnect() == SimpleService::kConnected) {
      link->GreetOrAskVersion();
    }
    return link->IsEnabled();
  };
  c.insertIntoCamera = [camera](const PictureCompanions::Paths& paths) { return camera()->InsertPictures(paths); };
  return c;
}

void PictureCompanionBindings::ConnectUploads() {
  BoardPhotoUploads::BindMaker([]() -> std::unique_ptr<BoardPhotoUploads> { return std::make_unique<UploadLane>(); });
  QObject::connect(Singleton<VnUploadTask>::Instance(), &VnUploadTask::vnUploadStateChanged,
                   Singleton<BlackboardPictureViewerController>::Instance(),
                   &BlackboardPictureViewerController::OnReceiveUploadStateChanged);
}
