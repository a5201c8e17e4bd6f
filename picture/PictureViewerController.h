#pragma once

// The picture viewer's previews. Not built yet: every operation logs "not available".
// Reached through Singleton<PictureViewerController>::Instance; any thread.
class PictureViewerController {
 public:
  void ClearThumbnailCache();
  // Closes every open picture window (a slide show is about to start).
  void DestroyPictureWindows();
  // What the whiteboard program can take (0 none, 1 version 3, 2 version 5), for the insert buttons.
  void SetVnState(int state);
};
