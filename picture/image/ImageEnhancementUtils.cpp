#include "picture/image/ImageEnhancementUtils.h"

#include <QString>

#include <utility>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/IniAccess.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "picture/image/QuellonPaperApi.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace {

constexpr wchar_t kParamSection[] = L"GENERAL";

// The keys of a parameter file in the order they are read; every one is required.
struct ParamKey {
  const wchar_t* name;
  double ImageEnhancementUtils::Parameters::*value;
};

constexpr ParamKey kParamKeys[] = {
    {L"alpha", &ImageEnhancementUtils::Parameters::alpha},
    {L"sigma", &ImageEnhancementUtils::Parameters::sigma},
    {L"sigma2", &ImageEnhancementUtils::Parameters::sigma2},
    {L"graThreshold", &ImageEnhancementUtils::Parameters::graThreshold},
    {L"graRatio", &ImageEnhancementUtils::Parameters::graRatio},
    {L"graDenoiseThreshold", &ImageEnhancementUtils::Parameters::graDenoiseThreshold},
    {L"bgThreshold", &ImageEnhancementUtils::Parameters::bgThreshold},
    {L"bgR", &ImageEnhancementUtils::Parameters::bgR},
    {L"bgG", &ImageEnhancementUtils::Parameters::bgG},
    {L"bgB", &ImageEnhancementUtils::Parameters::bgB},
    {L"thinningSize", &ImageEnhancementUtils::Parameters::thinningSize},
    {L"smoothSigma", &ImageEnhancementUtils::Parameters::smoothSigma},
    {L"colorEnhanceRatio", &ImageEnhancementUtils::Parameters::colorEnhanceRatio},
    {L"enhanceRatio", &ImageEnhancementUtils::Parameters::enhanceRatio},
    {L"maxStrokeWidth", nullptr},  // the one integer
    {L"denoiseIntensity", &ImageEnhancementUtils::Parameters::denoiseIntensity},
    {L"enhanceLevel", &ImageEnhancementUtils::Parameters::enhanceLevel},
};

// The UTF-8 bytes of `path`; false when it does not convert exactly (a replacement character
// would name another file).
bool ToLibraryPath(const std::wstring& path, std::string& bytes) {
  bytes = platform::TextCodec::WideToPath(path).native();
  return !bytes.empty() || path.empty();
}

std::wstring ParamFilePath(const std::wstring& folder, const std::wstring& name) { return folder + L"/" + name; }

}  // namespace

ImageEnhancementUtils::ImageEnhancementUtils()
    : ImageEnhancementUtils(GetUserParamFolder(), ResolveExeRelativePath(L"resources")) {}

ImageEnhancementUtils::ImageEnhancementUtils(std::wstring userFolder, std::wstring resourceFolder)
    : userFolder_(std::move(userFolder)), resourceFolder_(std::move(resourceFolder)) {
  if (EnsureLoaded()) {
    QuellonPaperApi::Current().ReleaseBuffer(nullptr);
  }
}

bool ImageEnhancementUtils::EnhanceWhiteboardByPath(const std::wstring& input, const std::wstring& output) {
  if (!EnsureLoaded()) {
    CLOG(ERROR) << "failed to load param";
    return false;
  }
  std::string inputPath;
  std::string outputPath;
  if (!ToLibraryPath(input, inputPath) || !ToLibraryPath(output, outputPath)) {
    CLOG(ERROR) << "path cannot be passed to the library";
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const Parameters& p = parameters_;
  const int result = QuellonPaperApi::Current().EnhanceBlackboardByPathWithArguments(
      inputPath.c_str(), 0, 0, outputPath.c_str(), p.alpha, p.sigma, p.graThreshold, p.graRatio,
      p.graDenoiseThreshold, p.bgThreshold, p.bgR, p.bgG, p.bgB, p.sigma2, p.thinningSize, p.smoothSigma,
      p.colorEnhanceRatio, p.enhanceRatio, p.maxStrokeWidth, p.denoiseIntensity, p.enhanceLevel);
  if (result != 0) {
    CLOG(ERROR) << "enhanceWhiteboardByPath failed";
    return false;
  }
  return true;
}

bool ImageEnhancementUtils::ReInit(int mode) {
  if (mode == mode_) {
    return true;
  }
  const std::wstring name = mode == 1 ? L"QuellonParamBlack.ini" : L"QuellonParamGreen.ini";
  CLOG(INFO) << "load color param file " << CommonUtils::WideToUtf8(name);
  for (const std::wstring& folder : {userFolder_, resourceFolder_}) {
    // An empty folder is one that could not be worked out, not the file system's root.
    const std::wstring path = folder.empty() ? std::wstring() : ParamFilePath(folder, name);
    if (!path.empty() && PathExists(path) && LoadParams(path)) {
      loaded_ = true;
      mode_ = mode;
      return true;
    }
  }
  CLOG(ERROR) << "failed to load enhancement parameters";
  return false;
}

bool ImageEnhancementUtils::EnsureLoaded() {
  std::lock_guard<std::mutex> lock(mutex_);
  return loaded_ || ReInit(GetModeFromSettings());
}

int ImageEnhancementUtils::GetModeFromSettings() {
  const std::wstring color = Singleton<ApplicationSetting>::Instance()->GetBoardColor();
  if (color == greenName_) {
    return 2;
  }
  return color == blackName_ ? 1 : 2;
}

bool ImageEnhancementUtils::LoadParams(const std::wstring& path) {
  // Read aside: a file that stops at a missing key must not leave a mix of two boards' values in use.
  Parameters read;
  for (const ParamKey& key : kParamKeys) {
    std::wstring text;
    if (!ReadIniString(path, kParamSection, key.name, text)) {
      return false;
    }
    // C-locale numbers; a text that is no number gives 0.
    if (key.value != nullptr) {
      read.*key.value = QString::fromStdWString(text).toDouble();
    } else {
      read.maxStrokeWidth = QString::fromStdWString(text).toInt(nullptr, 10);
    }
  }
  parameters_ = read;
  return true;
}

const std::wstring& ImageEnhancementUtils::GetUserParamFolder() {
  static const std::wstring folder = GetConfigDirectoryW();
  return folder;
}
