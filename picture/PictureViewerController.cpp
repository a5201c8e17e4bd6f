#include "picture/PictureViewerController.h"

#include "platform/log/Log.h"

void PictureViewerController::ClearThumbnailCache() { CLOG(WARNING) << "not available"; }

void PictureViewerController::DestroyPictureWindows() { CLOG(WARNING) << "picture windows: not available"; }

void PictureViewerController::SetVnState(int state) { CLOG(WARNING) << "whiteboard state " << state << ": not available"; }
