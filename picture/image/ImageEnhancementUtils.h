#pragma once

#include <mutex>
#include <string>

// Board photos cleaned up by the enhancement library (QuellonPaperApi) with the parameter set of
// the board's colour, read from "QuellonParamBlack.ini" or "QuellonParamGreen.ini": first the
// per-user copy, then the one in "resources/" beside the program. One process-wide instance
// (Singleton<ImageEnhancementUtils>); its callers run on the GUI thread. The mutex serialises the
// loading in EnsureLoaded and the library call; ReInit called directly takes no lock.
class ImageEnhancementUtils {
 public:
  // The parameter values in the order of the library call.
  struct Parameters {
    double alpha = 0;
    double sigma = 0;
    double graThreshold = 0;
    double graRatio = 0;
    double graDenoiseThreshold = 0;
    double bgThreshold = 0;
    double bgR = 0;
    double bgG = 0;
    double bgB = 0;
    double sigma2 = 0;
    double thinningSize = 0;
    double smoothSigma = 0;
    double colorEnhanceRatio = 0;
    double enhanceRatio = 0;
    int maxStrokeWidth = 0;
    double denoiseIntensity = 0;
    double enhanceLevel = 0;
  };

  ImageEnhancementUtils();
  // Looks for the parameter files in `userFolder`, then in `resourceFolder` (tests name their own).
  ImageEnhancementUtils(std::wstring userFolder, std::wstring resourceFolder);
  ImageEnhancementUtils(const ImageEnhancementUtils&) = delete;
  ImageEnhancementUtils& operator=(const ImageEnhancementUtils&) = delete;

  // Enhances the picture file `input` into `output`; false when no parameters load or the
  // library fails (the caller keeps the unenhanced picture).
  bool EnhanceWhiteboardByPath(const std::wstring& input, const std::wstring& output);
  // Switches to the parameters of `mode` (1 black board, 2 and anything else green board); the mode
  // in use is kept without reading, a failed switch keeps the set in use.
  bool ReInit(int mode);
  bool EnsureLoaded();
  // The BoardColor setting: "Black" gives 1, anything else 2.
  int GetModeFromSettings();
  // Reads every key of `path` in order and takes the whole set; false at the first missing one,
  // with the set in use unchanged.
  bool LoadParams(const std::wstring& path);

  // $XDG_CONFIG_HOME/Tavix/<program stem>, made when missing; computed once per process.
  static const std::wstring& GetUserParamFolder();

 private:
  const std::wstring userFolder_;
  const std::wstring resourceFolder_;
  std::mutex mutex_;
  int mode_ = 0;
  bool loaded_ = false;
  const std::wstring blackName_ = L"Black";
  const std::wstring greenName_ = L"Green";
  Parameters parameters_;
};
