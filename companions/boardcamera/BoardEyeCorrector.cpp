#include "companions/boardcamera/BoardEyeCorrector.h"

#include <QImage>
#include <QString>

#include "companions/ProgramLibrary.h"
#include "companions/boardcamera/BoardEyeCorrectorV1.h"
#include "companions/boardcamera/BoardEyeCorrectorV2.h"
#include "companions/boardcamera/BoardEyeParamLoader.h"
#include "companions/boardcamera/CameraUtils.h"
#include "core/notify/Singleton.h"
#include "platform/boardeye/BoardEye.h"
#include "platform/log/Log.h"

std::shared_ptr<BoardEyeCorrector> BoardEyeCorrector::CreateBoardEyeCorrector() {
  const BoardEyeParamLoader::Params params = BoardEyeParamLoader::GetBoardEyeParam();
  if (params.generation == 1) {
    CLOG(INFO) << "Load board eye parameters V1";
    return std::make_shared<BoardEyeCorrectorV1>(params.calibrateV1, params.locateV1);
  }
  if (params.generation == 2) {
    CLOG(INFO) << "Load board eye parameters V2";
    return std::make_shared<BoardEyeCorrectorV2>(params.calibrateV2, params.locateV2);
  }
  return nullptr;
}

bool BoardEyeCorrector::Calibrate(int boardSize, const std::wstring& picturePath) {
  QImage picture;
  // The library takes no size: anything but a full camera frame is refused here.
  if (!picture.load(QString::fromStdWString(picturePath), "JPEG") || picture.width() != kFrameWidth ||
      picture.height() != kFrameHeight) {
    CLOG(ERROR) << "failed to load image";
    return false;
  }
  picture = picture.convertToFormat(QImage::Format_RGB888).rgbSwapped();
  ProgramLibrary library(ProgramLibrary::PathOf("libboardEye.so"));
  BoardEyeCalibrateFn calibrate = nullptr;
  if (!library.IsLoaded() || !library.Bind("calibrate", &calibrate)) {
    CLOG(ERROR) << "failed to load library";
    return false;
  }
  CalibrateParamV2 calibration;
  LocateParamV2 locate;
  auto& k = calibration.values;
  auto& h = locate.values;
  int reserved1 = 0, reserved2 = 0;
  const int code = calibrate(picture.constBits(), boardSize, &reserved1, &reserved2, &k[0], &k[1], &k[2], &k[3], &k[4],
                             &k[5], &h[0], &h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7], &h[8]);
  if (code < 0) {
    CLOG(ERROR) << "failed to calibrate: " << code;
    return false;
  }
  if (!Singleton<CameraUtils>::Instance()->WriteCustomData(calibration.ToJsonText())) {
    CLOG(ERROR) << "failed to save calibrate parameters";
    return false;
  }
  if (!locate.SaveToFile(BoardEyeParamLoader::GetLocateFilePath())) {
    CLOG(ERROR) << "failed to save locate parameters";
    return false;
  }
  CLOG(INFO) << "calibrate succeed";
  return true;
}
