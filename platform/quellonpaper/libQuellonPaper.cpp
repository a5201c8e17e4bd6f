#include "platform/quellonpaper/libQuellonPaper.h"

#include "platform/quellonpaper/BoardEnhancer.h"
#include "platform/quellonpaper/JpegFile.h"

namespace {

constexpr int kJpegQuality = 95;

bool IsPath(const char* path) { return path != nullptr && path[0] != '\0'; }

}  // namespace

int enhanceBlackboardByPathWithArguments(const char* inputPath, int, int, const char* outputPath, double, double sigma,
                                         double, double, double, double, double, double, double, double, double, double,
                                         double colorEnhanceRatio, double enhanceRatio, int, double, double) {
  const BoardEnhancer::Settings settings{sigma, enhanceRatio, colorEnhanceRatio};
  if (!IsPath(inputPath) || !IsPath(outputPath) || !BoardEnhancer::Valid(settings)) {
    return QUELLONPAPER_BAD_ARGUMENT;
  }
  RgbImage image;
  if (!JpegFile::Read(inputPath, image)) {
    return QUELLONPAPER_UNREADABLE_INPUT;
  }
  BoardEnhancer::Enhance(image, settings);
  return JpegFile::Write(outputPath, image, kJpegQuality) ? QUELLONPAPER_OK : QUELLONPAPER_UNWRITABLE_OUTPUT;
}

void releaseBuffer(void*) {}
