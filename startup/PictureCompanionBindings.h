#pragma once

#include "picture/viewer/PictureCompanions.h"

// The picture viewer's calls bound to the program's whiteboard and document-camera links (the
// process-wide controllers) and to the cloud upload, and the upload's results bound to the board
// photo viewer.
// Start-up gives them once, on the GUI thread, before the first window.
class PictureCompanionBindings {
 public:
  static PictureCompanions Product();
  // The upload task's results reach the board photo viewer on the GUI thread.
  static void ConnectUploads();
};
