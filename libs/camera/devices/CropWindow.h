#pragma once

#include <cstddef>
#include <cstdint>

#include "libs/camera/devices/DeviceTable.h"

// A camera's crop window as its vendor packets answer it: the capture window (02 C3: width,
// height, x, y, scale x, scale y) and the still window (02 C1: width, height, scales; x and y 0).
// A camera whose format has the window's size delivers, while the window is enabled, pictures of
// the cropped size (width - x) * scale x by (height - y) * scale y.
struct CropWindow {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t scaleX = 0;
  uint8_t scaleY = 0;
  bool enabled = false;

  // The largest cropped side taken from a camera.
  static constexpr uint32_t kLargestSide = 16384;

  // The window in a 02 C3 answer (14 bytes) or a 02 C1 answer (10 bytes, `still`). A window whose
  // cropped size would be empty or larger than kLargestSide a side counts as disabled.
  static CropWindow FromAnswer(const uint8_t* answer, std::size_t length, bool still);
  // Asks the open camera for its capture window, or for `still` its still window with the capture
  // window as fall-back. False when it answered neither; the last error is left as it was.
  static bool Read(const DeviceTable::Slot& slot, bool still, CropWindow& window);

  uint32_t CroppedWidth() const { return static_cast<uint32_t>(width - x) * scaleX; }
  uint32_t CroppedHeight() const { return static_cast<uint32_t>(height - y) * scaleY; }
  // Enabled, and `width` by `height` is the window's full size.
  bool Covers(uint32_t w, uint32_t h) const { return enabled && w == width && h == height; }
  // Enabled, and `width` by `height` is the cropped size.
  bool CropsTo(uint32_t w, uint32_t h) const { return enabled && w == CroppedWidth() && h == CroppedHeight(); }
  // `record` with the window's full size in place of its cropped size: the format the camera has.
  ResolutionRecord Uncropped(const ResolutionRecord& record) const;
};
