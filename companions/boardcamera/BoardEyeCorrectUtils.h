#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The board-eye facade the program uses: corrects photos with the current corrector, calibrates,
// and serves the calibration window's trimmer. Correct runs on the camera's capture thread while
// the GUI thread or the calibration worker replaces the corrector: a call works on its own
// reference to the corrector, whose library stays loaded until every user has let go.
class BoardEyeCorrectUtils {
 public:
  BoardEyeCorrectUtils();
  ~BoardEyeCorrectUtils();

  // `width` and `height` are not used: the input is always a 2592 x 1944 RGB frame.
  bool Correct(const uint8_t* rgb, int width, int height, const std::wstring& path);
  bool Calibrate(int boardSize, const std::wstring& picturePath);
  void ReloadCorrector();
  bool InitTrimmer(const std::wstring& picturePath);
  QImage GetUndistortImage();
  QImage UpdateTrimmerAndGetTrimmedImg(const std::array<double, 8>& points);
  bool SaveLocateParam();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};
