#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/image/ExifInfo.h"
#include "picture/image/tests/ExifSamples.h"

namespace {

using corvane::test::OrientationSampleName;
using corvane::test::OrientationSampleNames;
using corvane::test::ReadExifSample;

// Parses a copy of `bytes` held in a buffer of exactly their size, so the sanitizer sees any read
// past the end.
int ParseFileExactly(ExifInfo& exif, const std::vector<uint8_t>& bytes, size_t length) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[length == 0 ? 1 : length]);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length), copy.get());
  return exif.ParseFrom(copy.get(), static_cast<uint32_t>(length));
}

TEST(ExifInfoTest, ExiftoolSamplesGiveTheirOrientationInBothByteOrders) {
  for (bool littleEndian : {true, false}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      const std::string name = OrientationSampleName(orientation, littleEndian);
      const std::vector<uint8_t> bytes = ReadExifSample(name);
      ASSERT_FALSE(bytes.empty()) << name;
      ExifInfo exif;
      ASSERT_EQ(ParseFileExactly(exif, bytes, bytes.size()), ExifInfo::kParsed) << name;
      EXPECT_EQ(exif.Orientation, orientation) << name;
      EXPECT_EQ(exif.LittleEndian, littleEndian) << name;
      EXPECT_EQ(exif.Make, "Tavix") << name;
      EXPECT_DOUBLE_EQ(exif.Latitude, -33.5) << name;
      EXPECT_DOUBLE_EQ(exif.Altitude, -12.5) << name;
    }
  }
}

TEST(ExifInfoTest, TheJpegFrameDecidesBeforeTheExifBlock) {
  const std::vector<uint8_t> sample = ReadExifSample(OrientationSampleName(6, true));
  const std::vector<uint8_t> plain = ReadExifSample("plain.jpg");
  ASSERT_FALSE(sample.empty());
  ASSERT_FALSE(plain.empty());
  auto with = [](std::vector<uint8_t> bytes, const std::vector<uint8_t>& tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  auto endChanged = [](std::vector<uint8_t> bytes) {
    bytes.back() = 0xD8;
    return bytes;
  };
  // An APP1 segment that says it holds 14 bytes, inside an otherwise sound JPEG.
  const std::vector<uint8_t> shortApp1 = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x0E, 'E', 'x', 'i', 'f', 0, 0,
                                          'I',  'I',  42,   0,    8,    0,    0,   0,   0,   0,   0xFF, 0xD9};
  const std::vector<uint8_t> app1PastTheEnd = {0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00, 'E', 'x', 'i', 'f', 0, 0,
                                               'I',  'I',  42,   0,    8,    0,    0,   0,   0,   0,   0xFF, 0xD9};
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int code;
  } cases[] = {
      {"zero bytes after the end marker", with(sample, {0, 0, 0}), ExifInfo::kParsed},
      {"0xFF bytes after the end marker", with(sample, {0xFF, 0xFF}), ExifInfo::kParsed},
      {"mixed padding after the end marker", with(sample, {0, 0xFF, 0, 0xFF}), ExifInfo::kParsed},
      {"other bytes after the end marker", with(sample, {'x'}), ExifInfo::kNotJpeg},
      {"no end marker", endChanged(sample), ExifInfo::kNotJpeg},
      {"a PNG", png, ExifInfo::kNotJpeg},
      {"three bytes", {0xFF, 0xD8, 0xFF}, ExifInfo::kNotJpeg},
      {"no APP1 segment", plain, ExifInfo::kNoExif},
      {"APP1 under 16 bytes", shortApp1, ExifInfo::kCorrupt},
      {"APP1 longer than the file", app1PastTheEnd, ExifInfo::kCorrupt},
  };
  for (const Case& c : cases) {
    ExifInfo exif;
    const int code = ParseFileExactly(exif, c.bytes, c.bytes.size());
    EXPECT_EQ(code, c.code) << c.name;
    if (code == ExifInfo::kParsed) {
      EXPECT_EQ(exif.Orientation, 6) << c.name;
    }
  }
  ExifInfo none;
  EXPECT_EQ(none.ParseFrom(nullptr, 100), ExifInfo::kNotJpeg);
}

TEST(ExifInfoTest, ABufferThatIsNoJpegLeavesTheRecordAsItWas) {
  const std::vector<uint8_t> sample = ReadExifSample(OrientationSampleName(3, false));
  ExifInfo exif;
  ASSERT_EQ(ParseFileExactly(exif, sample, sample.size()), ExifInfo::kParsed);
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(ParseFileExactly(exif, png, png.size()), ExifInfo::kNotJpeg);
  EXPECT_EQ(exif.Orientation, 3);
  EXPECT_EQ(exif.Make, "Tavix");
}

// A photo cut anywhere (as `head -c` would) is refused as no JPEG or as corrupt, without a read
// past the cut.
TEST(ExifInfoTest, EveryTruncationOfEverySampleIsRefused) {
  for (const std::string& name : OrientationSampleNames()) {
    const std::vector<uint8_t> bytes = ReadExifSample(name);
    ASSERT_FALSE(bytes.empty()) << name;
    for (size_t length = 0; length < bytes.size(); ++length) {
      ExifInfo exif;
      const int code = ParseFileExactly(exif, bytes, length);
      ASSERT_TRUE(code == ExifInfo::kNotJpeg || code == ExifInfo::kCorrupt)
          << name << " cut to " << length << " bytes: " << code;
    }
  }
}

TEST(ExifInfoTest, ClearLeavesEmptyValuesAndUnknownReferences) {
  const std::vector<uint8_t> sample = ReadExifSample(OrientationSampleName(8, true));
  ExifInfo exif;
  ASSERT_EQ(ParseFileExactly(exif, sample, sample.size()), ExifInfo::kParsed);
  exif.Clear();
  EXPECT_EQ(exif.Orientation, 0);
  EXPECT_TRUE(exif.Make.empty());
  EXPECT_TRUE(exif.LensModel.empty());
  EXPECT_EQ(exif.Latitude, 0);
  EXPECT_EQ(exif.LatitudeRef, '?');
  EXPECT_EQ(exif.LongitudeRef, '?');
  EXPECT_FALSE(exif.Flash);
  EXPECT_EQ(ExifInfo().LatitudeRef, '?');
}

}  // namespace
