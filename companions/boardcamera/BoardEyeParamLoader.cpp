#include "companions/boardcamera/BoardEyeParamLoader.h"

#include <chrono>
#include <thread>

#include "companions/boardcamera/CameraUtils.h"
#include "core/notify/Singleton.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"

namespace {

constexpr int kCameraReads = 10;
constexpr auto kCameraReadPause = std::chrono::milliseconds(100);
const wchar_t kLocateFileName[] = L"boardEyeLocate.json";

template <class Locate>
bool LocateFromText(const std::string& text, Locate& locate) {
  locate = Locate::FromJsonText(text);
  return !text.empty();
}

}  // namespace

std::wstring BoardEyeParamLoader::GetLocateFilePath() { return GetConfigDirectoryW() + L"/" + kLocateFileName; }

std::wstring BoardEyeParamLoader::GetShippedLocateFilePath() {
  return ResolveExeRelativePath(std::wstring(L"resources/") + kLocateFileName);
}

int BoardEyeParamLoader::GetCalibrateParamFromCamera(Params& params) {
  for (int attempt = 0; attempt < kCameraReads; ++attempt) {
    std::string text;
    if (Singleton<CameraUtils>::Instance()->ReadCustomData(&text) && !text.empty()) {
      params.calibrateV2 = CalibrateParamV2::FromJsonText(text);
      if (!params.calibrateV2.IsEmpty()) return 2;
      params.calibrateV1 = CalibrateParamV1::FromJsonText(text);
      if (!params.calibrateV1.IsEmpty()) return 1;
      CLOG(WARNING) << "incorrect parameter format";
    }
    std::this_thread::sleep_for(kCameraReadPause);
  }
  CLOG(ERROR) << "failed to load calibrate parameters from EEPROM";
  return 0;
}

std::string BoardEyeParamLoader::GetLocateParamText(bool secondGeneration) {
  const std::wstring own = GetLocateFilePath();
  if (PathExists(own)) {
    const std::string text = BoardEyeJson::ReadFile(own);
    const bool empty =
        secondGeneration ? LocateParamV2::FromJsonText(text).IsEmpty() : LocateParamV1::FromJsonText(text).IsEmpty();
    if (!empty) return text;
    CLOG(WARNING) << "Locate parameters format incorrect";
  }
  CLOG(WARNING) << "Failed to load parameters from appdata folder. Path: " << CommonUtils::WideToUtf8(own);
  const std::wstring shipped = GetShippedLocateFilePath();
  if (PathExists(shipped)) {
    CLOG(INFO) << "Load parameters from program folder.";
    return BoardEyeJson::ReadFile(shipped);
  }
  CLOG(ERROR) << "failed to load locate parameters";
  return std::string();
}

BoardEyeParamLoader::Params BoardEyeParamLoader::GetBoardEyeParam() {
  Params params;
  const int generation = GetCalibrateParamFromCamera(params);
  if (generation == 0) return params;
  const std::string locate = GetLocateParamText(generation == 2);
  const bool found =
      generation == 2 ? LocateFromText(locate, params.locateV2) : LocateFromText(locate, params.locateV1);
  params.generation = found ? generation : 0;
  return params;
}
