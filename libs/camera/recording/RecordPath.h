#pragma once

#include <cstdint>
#include <string>

#include "libs/camera/RQTCam.h"

// The rules of a recording's path: an existing file or folder, or a name that ends in ".avi"
// (either case) or in ".wmv" (w and m in either case, v lower case).
class RecordPath {
 public:
  // True for an existing file or folder; a trailing "/" is ignored.
  static bool Exists(const std::string& path);
  static bool HasVideoExtension(const std::string& path);
  // The file a recording goes to: the path itself when it has a video extension; else, in that
  // folder (created when missing), the prefix or the device number, "-" and the time stamp. Always
  // ending in ".avi". Empty when the folder cannot be made.
  static std::string FileName(const RecordSettings& settings, uint16_t deviceNumber);
  // `name` when no file has it; else the first of `name` with "_1", "_2"... before its ".avi"
  // that none has, so that a recording's next file never overwrites one before it.
  static std::string Unused(const std::string& name);
};
