#pragma once

#include <QImage>
#include <array>
#include <memory>
#include <string>

class ProgramLibrary;

// Serves the locating step of the calibration: the undistorted picture, the board picture trimmed
// to four corner points, and saving the board mapping those points give. Uses its corrector's
// library, which it keeps loaded. GUI thread.
class BoardEyeTrimmer {
 public:
  virtual ~BoardEyeTrimmer() = default;
  // A null image on failure.
  virtual QImage GetUndistortImage() = 0;
  // The corners x1, y1 ... x4, y4 as fractions of the undistorted picture (top left, top right,
  // bottom right, bottom left); a null image on failure.
  virtual QImage UpdateTrimmerAndGetTrimmedImg(const std::array<double, 8>& points) = 0;
  virtual bool SaveLocateParam(const std::wstring& path) = 0;

  // A trimmer of the generation the calibration text has, over the JPEG picture at `picturePath`.
  static std::unique_ptr<BoardEyeTrimmer> CreateBoardEyeTrimmer(std::shared_ptr<ProgramLibrary> module,
                                                                const std::string& calibrateText,
                                                                const std::string& locateText,
                                                                const std::wstring& picturePath);
};
