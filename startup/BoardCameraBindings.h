#pragma once

#include "companions/boardcamera/BlackboardController.h"

// The board camera's hand-over bound to the blackboard picture viewer (the process-wide
// controller). Start-up gives it to the board-camera controller.
class BoardCameraBindings {
 public:
  static BlackboardController::PictureViewer PictureViewer();
};
