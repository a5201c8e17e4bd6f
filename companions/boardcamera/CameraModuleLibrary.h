#pragma once

#include <memory>
#include <string>

#include "companions/ProgramLibrary.h"
#include "companions/boardcamera/CameraEntryPoints.h"

// The camera library's entry points that the camera utilities bind, looked up by name in
// lib/libRQTCam_Tavix.so beside the program's folder. All of them or none: when the library is
// missing or lacks one name, nothing is bound and IsLoaded() stays false. Not thread-safe; the
// owner loads and unloads it.
class CameraModuleLibrary : public CameraEntryPoints {
 public:
  CameraModuleLibrary();
  // The library at `libraryPath`, which must be absolute.
  explicit CameraModuleLibrary(const std::string& libraryPath);
  ~CameraModuleLibrary();
  CameraModuleLibrary(const CameraModuleLibrary&) = delete;
  CameraModuleLibrary& operator=(const CameraModuleLibrary&) = delete;

  bool IsLoaded() const { return library_ != nullptr; }
  void Unload();

 private:
  bool BindAll(const ProgramLibrary& library);

  std::unique_ptr<ProgramLibrary> library_;
};
