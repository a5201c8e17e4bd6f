#pragma once

// The picture viewer's windows and previews. The windows are not built yet: closing them logs
// "not available". Reached through Singleton<PictureViewerController>::Instance; any thread.
class PictureViewerController {
 public:
  // Forgets every preview thumbnail (the phone that sent the pictures is gone).
  void ClearThumbnailCache();
  // Closes every open picture window (a slide show is about to start).
  void DestroyPictureWindows();
  // What the whiteboard program can take (0 none, 1 version 3, 2 version 5), for the insert buttons.
  void SetVnState(int state);
};
