#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "libs/camera/RQTCam.h"
#include "libs/camera/image/BitmapInfoHeader.h"

// Saves one still photo as the still-photo settings ask: the shutter sound, then a BMP or JPEG
// file named from the folder, the prefix or device number and the time stamp, then the host's
// notification. Runs on the thread that took the photo.
class PhotoWriter {
 public:
  // `pixels`: bottom-up rows of BGR24, `header` describing them with the settings' resolution.
  // False when no file was written (file format 2 included); a failed write leaves no file.
  static bool Save(const StillPhotoSettings& settings, uint16_t deviceNumber, const BitmapInfoHeader& header,
                   const uint8_t* pixels, std::size_t length);
  // The header's horizontal and vertical pixels per metre for `dpi` dots per inch.
  static void SetResolution(BitmapInfoHeader& header, uint16_t dpi);

 private:
  static std::string FileName(const StillPhotoSettings& settings, uint16_t deviceNumber, const char* extension);
  static bool WriteBmp(const std::string& name, const BitmapInfoHeader& header, const uint8_t* pixels,
                       std::size_t length);
  static bool WriteJpeg(const std::string& name, const BitmapInfoHeader& header, const uint8_t* pixels, int quality,
                        uint16_t dpi);
  static void Notify(const StillPhotoSettings& settings, const BitmapInfoHeader& header, uint16_t kind,
                     const std::string& name);
};
