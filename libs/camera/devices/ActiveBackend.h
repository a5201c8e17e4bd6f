#pragma once

#include <memory>

#include "libs/camera/CameraBackend.h"

class SimBackend;

// The backend the exports use, chosen at its first use: the simulated camera when
// CORVANE_CAMERA_SIM names a scenario file, else V4L2. Used under CameraLock.
class ActiveBackend {
 public:
  static CameraBackend& Get();
  // The simulated camera, or null when the library drives real cameras.
  static SimBackend* Sim();
  static void SetForTesting(std::unique_ptr<CameraBackend> backend);

 private:
  static std::unique_ptr<CameraBackend>& Current();
};
