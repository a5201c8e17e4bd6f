#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "libs/camera/capture/SampleConverter.h"
#include "libs/camera/image/JpegEncoder.h"

namespace {

constexpr uint32_t kSampleWidth = 32;
constexpr uint32_t kSampleHeight = 16;

// A JPEG of the given size whose top half is red and bottom half blue.
std::vector<uint8_t> RedOverBlue(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) rgb[(y * width + x) * 3 + (y < height / 2 ? 0 : 2)] = 255;
  }
  return JpegEncoder::EncodeRgb(rgb.data(), width, height, 95);
}

// Blue, green, red of the pixel at stored row `row` and column 0.
std::vector<int> StoredPixel(const uint8_t* image, uint32_t width, uint32_t row) {
  const uint8_t* pixel = image + static_cast<std::size_t>(row) * width * 3;
  return {pixel[0], pixel[1], pixel[2]};
}

void ExpectNear(const std::vector<int>& actual, const std::vector<int>& expected, const char* what) {
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 8) << what << " byte " << i;
}

TEST(SampleConverterTest, MjpgBecomesBottomUpBgr24) {
  SampleConverter converter(kSampleWidth, kSampleHeight, 24, SampleConverter::kMjpg, true);
  const auto jpeg = RedOverBlue(kSampleWidth, kSampleHeight);
  std::size_t length = 0;
  const uint8_t* image = converter.Convert(jpeg.data(), jpeg.size(), length);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(length, kSampleWidth * kSampleHeight * 3);
  ExpectNear(StoredPixel(image, kSampleWidth, 0), {255, 0, 0}, "the first stored row is the blue bottom");
  ExpectNear(StoredPixel(image, kSampleWidth, kSampleHeight - 1), {0, 0, 255}, "the last stored row is the red top");
  const BitmapInfoHeader& header = converter.Header();
  EXPECT_EQ(header.size, 40u);
  EXPECT_EQ(header.width, static_cast<int32_t>(kSampleWidth));
  EXPECT_EQ(header.height, static_cast<int32_t>(kSampleHeight)) << "positive: bottom-up";
  EXPECT_EQ(header.bitCount, 24);
  EXPECT_EQ(header.compression, 0u);
  EXPECT_EQ(header.imageSize, kSampleWidth * kSampleHeight * 3);
}

TEST(SampleConverterTest, BadMjpgSamplesAreDroppedAndTheNextDelivered) {
  SampleConverter converter(kSampleWidth, kSampleHeight, 24, SampleConverter::kMjpg, true);
  const auto good = RedOverBlue(kSampleWidth, kSampleHeight);
  const struct {
    const char* name;
    std::vector<uint8_t> sample;
  } cases[] = {
      {"another size", RedOverBlue(kSampleWidth, kSampleHeight * 2)},
      {"without its end", std::vector<uint8_t>(good.begin(), good.end() - 2)},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"no JPEG", std::vector<uint8_t>(500, 0x5A)},
      {"empty", {}},
  };
  std::size_t length = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(converter.Convert(c.sample.data(), c.sample.size(), length), nullptr) << c.name;
  }
  EXPECT_NE(converter.Convert(good.data(), good.size(), length), nullptr) << "the decoder goes on";
}

TEST(SampleConverterTest, Yuy2BecomesBottomUpBgr24) {
  constexpr uint32_t width = 4, height = 2;
  SampleConverter converter(width, height, 16, SampleConverter::kYuy2, true);
  // Top row white then black; bottom row red (Y 81, Cb 90, Cr 240) twice.
  const std::vector<uint8_t> yuy2 = {235, 128, 235, 128, 16, 128, 16, 128, 81, 90, 81, 240, 81, 90, 81, 240};
  std::size_t length = 0;
  const uint8_t* image = converter.Convert(yuy2.data(), yuy2.size(), length);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(length, width * height * 3);
  ExpectNear(StoredPixel(image, width, 0), {0, 0, 255}, "the bottom row, red, is stored first");
  ExpectNear(StoredPixel(image, width, 1), {255, 255, 255}, "the top row starts white");
  ExpectNear({image[3 * width + 6], image[3 * width + 7], image[3 * width + 8]}, {0, 0, 0}, "and goes black");
  EXPECT_EQ(converter.Convert(yuy2.data(), yuy2.size() - 2, length), nullptr) << "a sample of the wrong size";
}

TEST(SampleConverterTest, RawSamplesPassAsTheyCome) {
  SampleConverter converter(kSampleWidth, kSampleHeight, 24, SampleConverter::kMjpg, false);
  const auto jpeg = RedOverBlue(kSampleWidth, kSampleHeight);
  std::size_t length = 0;
  EXPECT_EQ(converter.Convert(jpeg.data(), jpeg.size(), length), jpeg.data());
  EXPECT_EQ(length, jpeg.size());
  EXPECT_EQ(converter.Header().compression, 0x47504A4Du) << "MJPG";
  EXPECT_EQ(converter.Header().bitCount, 24);
}

}  // namespace
