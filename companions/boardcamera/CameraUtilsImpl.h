#pragma once

#include <QElapsedTimer>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "companions/boardcamera/CameraModuleLibrary.h"
#include "companions/boardcamera/CameraUtils.h"

// The camera's state behind CameraUtils. Every member but `previewing` is used under `mutex`,
// which CameraUtils takes.
class CameraUtils::Impl {
 public:
  explicit Impl(const std::string& libraryPath);

  // The board camera's index in a fresh device list, or -1.
  int FindDevice();
  // Finds the camera again; a different one is opened, given its resolution and its photo flag
  // cleared.
  void SelectDevice();
  bool OpenDevice(uint32_t window);
  void CloseDevice();
  void ChooseResolution();
  bool SetResolution(int index);
  bool StartPreview();
  void StopPreview();
  bool CheckTakePhotoFlag();
  bool MakeSureTakePhotoFlagReset();
  bool SetVideoProperty(int property, int value, int flags);
  bool HasDevice() const { return library.IsLoaded() && deviceIndex != -1; }

  std::mutex mutex;
  std::atomic<uint8_t> previewing{0};
  int deviceIndex = -1;
  int chosenResolution = 0;
  uint16_t resolutionCount = 0;
  DeviceRecord openedDevice{};
  CameraModuleLibrary library;
  DeviceRecord devices[16]{};
  ResolutionRecord resolutions[32]{};

 private:
  static bool Matches(const DeviceRecord& device);
  QElapsedTimer sinceStart_;
};
