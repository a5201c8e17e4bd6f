#include "companions/boardcamera/BoardEyeTrimmer.h"

#include "companions/boardcamera/BoardEyeTrimmerV1.h"
#include "companions/boardcamera/BoardEyeTrimmerV2.h"
#include "platform/log/Log.h"

std::unique_ptr<BoardEyeTrimmer> BoardEyeTrimmer::CreateBoardEyeTrimmer(std::shared_ptr<ProgramLibrary> module,
                                                                        const std::string& calibrateText,
                                                                        const std::string& locateText,
                                                                        const std::wstring& picturePath) {
  const CalibrateParamV2 calibration = CalibrateParamV2::FromJsonText(calibrateText);
  if (calibration.IsEmpty()) {
    return std::make_unique<BoardEyeTrimmerV1>(std::move(module), CalibrateParamV1::FromJsonText(calibrateText),
                                               picturePath);
  }
  const LocateParamV2 locate = LocateParamV2::FromJsonText(locateText);
  if (locate.IsEmpty()) CLOG(WARNING) << "Locate parameter should not be null";
  return std::make_unique<BoardEyeTrimmerV2>(std::move(module), calibration, locate, picturePath);
}
