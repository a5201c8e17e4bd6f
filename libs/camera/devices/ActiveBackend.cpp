#include "libs/camera/devices/ActiveBackend.h"

#include <cstdlib>

#include "libs/camera/sim/SimBackend.h"
#include "libs/camera/v4l2/V4l2Backend.h"
#include "libs/camera/v4l2/V4l2System.h"

std::unique_ptr<CameraBackend>& ActiveBackend::Current() {
  static std::unique_ptr<CameraBackend> backend;
  return backend;
}

CameraBackend& ActiveBackend::Get() {
  std::unique_ptr<CameraBackend>& backend = Current();
  if (!backend) {
    const char* scenario = std::getenv("CORVANE_CAMERA_SIM");
    if (scenario != nullptr && *scenario != '\0') {
      backend = SimBackend::FromFile(scenario);
    } else {
      backend = std::make_unique<V4l2Backend>(V4l2System::Real(), "/sys");
    }
  }
  return *backend;
}

SimBackend* ActiveBackend::Sim() { return dynamic_cast<SimBackend*>(&Get()); }

void ActiveBackend::SetForTesting(std::unique_ptr<CameraBackend> backend) { Current() = std::move(backend); }
