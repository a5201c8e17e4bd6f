#pragma once

#include "picture/viewer/PictureCompanions.h"

// The picture viewer's calls bound to the program's whiteboard and document-camera links (the
// process-wide controllers) and to the board photo viewer, and the board photo windows' cloud
// uploads bound to the upload lane and their results to the board photo viewer.
// Start-up gives them once, on the GUI thread, before the first window.
class PictureCompanionBindings {
 public:
  static PictureCompanions Product();
  // A board photo window's uploads go through the upload lane; the upload task's results reach
  // the board photo viewer on the GUI thread.
  static void ConnectUploads();
};
