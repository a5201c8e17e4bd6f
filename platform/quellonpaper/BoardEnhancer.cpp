#include "platform/quellonpaper/BoardEnhancer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/quellonpaper/WideBlur.h"

namespace {

uint8_t ToByte(double value) { return static_cast<uint8_t>(std::lround(std::min(std::max(value, 0.0), 255.0))); }

// Divides one channel by its wide blur and scales it back to the channel's mean, then stretches it
// away from that mean.
void EvenAndStretch(RgbImage& image, int channel, const BoardEnhancer::Settings& settings, std::vector<float>& plane,
                    std::vector<float>& work) {
  const size_t count = image.PixelCount();
  plane.resize(count);
  double total = 0;
  for (size_t i = 0; i < count; ++i) {
    plane[i] = image.pixels[i * 3 + channel];
    total += plane[i];
  }
  const double mean = total / static_cast<double>(count);
  WideBlur::Apply(plane, image.width, image.height, settings.sigma, work);
  for (size_t i = 0; i < count; ++i) {
    uint8_t& value = image.pixels[i * 3 + channel];
    const double evened = value * mean / std::max(static_cast<double>(plane[i]), 1.0);
    value = ToByte(mean + (std::min(evened, 255.0) - mean) * settings.enhanceRatio);
  }
}

void StrengthenColour(RgbImage& image, double ratio) {
  const size_t count = image.PixelCount();
  for (size_t i = 0; i < count; ++i) {
    uint8_t* pixel = &image.pixels[i * 3];
    const double grey = 0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2];
    for (int c = 0; c < 3; ++c) pixel[c] = ToByte(grey + (pixel[c] - grey) * ratio);
  }
}

}  // namespace

bool BoardEnhancer::Valid(const Settings& settings) {
  return std::isfinite(settings.sigma) && settings.sigma > 0 && std::isfinite(settings.enhanceRatio) &&
         settings.enhanceRatio >= 0 && std::isfinite(settings.colorEnhanceRatio) && settings.colorEnhanceRatio >= 0;
}

void BoardEnhancer::Enhance(RgbImage& image, const Settings& settings) {
  std::vector<float> plane;
  std::vector<float> work;
  for (int channel = 0; channel < 3; ++channel) EvenAndStretch(image, channel, settings, plane, work);
  StrengthenColour(image, settings.colorEnhanceRatio);
}
