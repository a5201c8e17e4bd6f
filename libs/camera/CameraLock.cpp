#include "libs/camera/CameraLock.h"

namespace {

// Made when the library is loaded, gone when it is unloaded.
std::recursive_mutex gCameraLock;

}  // namespace

std::recursive_mutex& CameraLock::Global() { return gCameraLock; }
