#include "picture/PictureViewerController.h"

#include "core/notify/Singleton.h"
#include "picture/ThumbnailCache.h"
#include "platform/log/Log.h"

void PictureViewerController::ClearThumbnailCache() {
  CLOG(INFO) << "clearing the preview thumbnails";
  Singleton<ThumbnailCache>::Instance()->Clear();
}

void PictureViewerController::DestroyPictureWindows() { CLOG(WARNING) << "picture windows: not available"; }

void PictureViewerController::SetVnState(int state) { CLOG(WARNING) << "whiteboard state " << state << ": not available"; }
