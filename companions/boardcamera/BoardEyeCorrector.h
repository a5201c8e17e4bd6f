#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ProgramLibrary;
class QImage;

// Turns a 2592 x 1944 RGB camera frame into the 1600 x 920 board picture through a board-eye
// library of its generation. The library stays loaded while anyone holds its module: the
// corrector, and every trimmer made from it. Correct may run on any thread, also while another
// corrector of the same library is made.
class BoardEyeCorrector {
 public:
  static constexpr int kFrameWidth = 2592;
  static constexpr int kFrameHeight = 1944;
  static constexpr int kBoardWidth = 1600;
  static constexpr int kBoardHeight = 920;

  virtual ~BoardEyeCorrector() = default;
  virtual bool IsInitialized() const = 0;
  // `output` must be a 1600 x 920 RGB888 image.
  virtual bool Correct(const uint8_t* rgb, QImage& output) = 0;
  virtual std::shared_ptr<ProgramLibrary> GetLibraryModule() const = 0;
  virtual std::string GetCalibrateParamText() const = 0;
  virtual std::string GetLocateParamText() const = 0;

  // The corrector of the generation the camera's calibration has; null when there is none.
  static std::shared_ptr<BoardEyeCorrector> CreateBoardEyeCorrector();
  // Calibrates from a 2592 x 1944 JPEG picture: the calibration goes into the camera, the board
  // mapping into the per-user locate file, both of the second generation.
  static bool Calibrate(int boardSize, const std::wstring& picturePath);
};
